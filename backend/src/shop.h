// Shop rules shared by several route files.
#pragma once

#include <string>
#include <vector>

#include "app.h"

namespace ruvel {

std::string setting(Db& db, const std::string& key, const std::string& fallback = "");
json bank_mutation_config(Db& db);  // { enabled, banks, can_bypass }
bool needs_mutation_check(Db& db, const std::string& method);

std::string customer_display(const json& customer);
bool is_nominal_kind(const std::string& kind);
// Kinds never checked against stock: any set kind except "stock", and service products.
bool is_non_stock(const std::string& kind, const std::string& type);
std::string clean_kind(const std::string& kind);  // trimmed, without a leading "txn:"

// PREFIX/YYYYMMDD/00042
std::string make_reference(const std::string& prefix, std::int64_t id);

// The user's open register, 0 when none.
std::int64_t open_register_id(Db& db, std::int64_t user_id);

// Recomputes paid, payment status of a sale from its payments.
void recompute_sale(Db& db, std::int64_t sale_id);
// A sale with something left to pay, whatever its status: a later payment is taken on any
// of them, so the customer's debt and open sales must count them all (SQL over `sales`).
inline constexpr const char* kOwedSale = "grand_total > paid";
// What the customer still owes over all sales.
std::int64_t customer_debt(Db& db, std::int64_t customer_id);

// Payment method code as stored (case-insensitive lookup); refuses unknown codes.
std::string payment_method_code(Db& db, const std::string& method);
std::string payment_method_kind(Db& db, const std::string& code);

// Bank-mutation rules for one payment: returns the reserved mutation id to consume
// (0 when bypassed or not needed); refuses when the rules are not met.
std::int64_t check_payment_mutation(Db& db, const std::string& method, std::int64_t amount,
                                    const std::string& token, bool bypass,
                                    const std::string& reason, std::int64_t sale_id);
void consume_mutation(Db& db, std::int64_t mutation_id, std::int64_t payment_id);
void expire_reservations(Db& db, int minutes);

// Stores an uploaded payment proof under DIR/attachments; returns its file name.
std::string save_attachment(App& app, const FilePart& part);
std::string attachment_url(const std::string& base_url, const std::string& file);

// The sale record as the detail and print answers give it (`inv`).
json sale_inv(Db& db, std::int64_t sale_id);
json sale_rows(Db& db, std::int64_t sale_id);
json sale_payments(Db& db, std::int64_t sale_id, const std::string& base_url);

// Product image URLs.
std::string image_url(const std::string& base_url, const std::string& image);

}  // namespace ruvel
