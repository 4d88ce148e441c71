import {
  Camera,
  ClipboardCheck,
  CreditCard,
  FileText,
  ListOrdered,
  LogOut,
  Plus,
  Settings,
  Trash2,
  UserPlus,
  Warehouse,
} from "lucide-react";
import { useEffect } from "react";
import { showAddProductModeSetting } from "./search/AddProductModeSetting";
import { togglePanel } from "../core/frame/windowChrome";
import { returnFocus, setHomeFocus } from "../core/ui/dialogs/stack";
import { useChromeStore } from "../core/state/chrome";
import { useConfigStore } from "../core/state/config";
import { useSessionStore } from "../core/state/session";
import { useWorkStore } from "../core/state/work";
import {
  ADD_CUSTOMER,
  ADD_EXPENSE_TITLE,
  CAMERA_SCAN,
  CLEAR_CART_TITLE,
  CONFIG_LOADING,
  CORRECTION_TITLE,
  EXPENSES,
  EXPENSES_TITLE,
  HOLD,
  HOLD_TITLE,
  LOGOUT,
  NOTES_TITLE,
  OPEN_ORDERS,
  PAYMENT,
  PAYMENT_TITLE,
  PRODUCTS,
  PRODUCTS_TITLE,
  REGISTER,
  RESELECT_CUSTOMER,
  SALES,
  SALES_TITLE,
  SETTINGS_ACTION_TITLE,
  WAREHOUSE_BILLER_ACTION,
} from "../core/texts";
import { StatusPill } from "../core/ui/StatusPill";
import { CartDialogs } from "./cart/CartDialogs";
import { CartPanel } from "./cart/CartPanel";
import { CartSummary } from "./cart/CartSummary";
import { askClearCart, followCartLength, useCartUi } from "./cart/model/cartState";
import { LineEditor } from "./editor/LineEditor";
import { PaymentDialog } from "./checkout/PaymentDialog";
import { openPayment } from "./checkout/checkoutActions";
import { startCheckout } from "./checkout/startCheckout";
import { correctCartNow } from "./checkout/cartCorrection";
import { useCheckout } from "./checkout/checkoutState";
import { OpenOrdersDialogs } from "./openOrders/OpenOrdersDialogs";
import {
  followOpenOrderLink,
  openHoldConfirm,
  openOpenOrders,
  useOpenOrders,
} from "./openOrders/openOrdersState";
import { ProductSearchField } from "./search/ProductSearchField";
import { PRODUCT_SEARCH_SELECTOR } from "./search/state/focus";
import { startProductSearch } from "./search/productSearch";
import { CustomerFormDialog } from "./customers/CustomerFormDialog";
import { CustomerSearchField } from "./customers/CustomerSearchField";
import { openCustomerForm } from "./customers/customerForm";
import { resetCustomer } from "./customers/customerSearch";
import { startCustomers } from "./customers/startCustomers";
import { toggleCatalogue } from "./catalogue/catalogueState";
import { startCatalogue } from "./catalogue/startCatalogue";
import { RegisterDialogs } from "../register/RegisterDialogs";
import { startRegister } from "../register/startRegister";
import { openRegisterPanel } from "../register/registerState";
import { openExpenseForm, toggleExpensesPanel } from "../register/expenses/expenseState";
import { startHistory } from "./history/startHistory";
import { toggleSalesPanel } from "./history/historyActions";
import { SaleDetailDialog } from "./history/SaleDetailDialog";
import { ProofDialog } from "./history/ProofDialog";
import { LaterPaymentDialog } from "./laterPayments/LaterPaymentDialog";
import { ScannerDialog } from "./scanner/ScannerDialog";
import { showCameraSetting } from "./scanner/CameraSetting";
import { openScanner } from "./scanner/scannerState";
import { startCashierKeys } from "./keys/cashierKeys";
import { OfflineQueueDialog } from "./offline/OfflineQueueDialog";
import { startOffline } from "./offline/startOffline";

// The cashier column's layout. The search, cart, checkout and register
// features fill these places in; until then their buttons are present and idle.

function IconButton({
  title,
  icon,
  onClick,
  disabled,
  active,
  round,
}: {
  title: string;
  icon: React.ReactNode;
  onClick?: () => void;
  disabled?: boolean;
  active?: boolean;
  round?: boolean;
}) {
  return (
    <button
      type="button"
      className={`icon-button${round ? " round" : ""}${active ? " active" : ""}`}
      title={title}
      aria-label={title}
      aria-pressed={active === undefined ? undefined : active}
      disabled={disabled}
      onClick={onClick}
    >
      {icon}
    </button>
  );
}

export function CashierScreen() {
  const loading = useConfigStore((state) => state.loading);
  const notesSet = useWorkStore(
    (state) => state.note.trim() !== "" || state.staffNote.trim() !== "",
  );
  const panel = useChromeStore((state) => state.panel);
  // Only emptiness: a scan must not redraw the whole column.
  const empty = useWorkStore((state) => state.cart.length === 0);
  const saving = useCheckout((state) => state.saving);
  const holding = useOpenOrders((state) => state.saving);
  const correcting = useCheckout((state) => state.stockChecking);

  // After any dialog closes, focus returns where the next wedge scan is read.
  useEffect(
    () => setHomeFocus(() => document.querySelector<HTMLInputElement>(PRODUCT_SEARCH_SELECTOR)),
    [],
  );

  // The one key dispatcher, the features behind the screen and the active line
  // live as long as the screen.
  useEffect(() => {
    const stops = [
      startCashierKeys(),
      startCheckout(),
      followOpenOrderLink(),
      startProductSearch(),
      startCustomers(),
      startCatalogue(),
      startRegister(),
      startHistory(),
      followCartLength(),
      showAddProductModeSetting(),
      showCameraSetting(),
      startOffline(),
    ];
    return () => {
      for (const stop of stops) stop();
    };
  }, []);

  // The search field has the focus when the screen opens.
  useEffect(() => {
    if (!loading) returnFocus();
  }, [loading]);

  if (loading) {
    return (
      <div className="cashier-column cashier-loading" role="status">
        {CONFIG_LOADING}
      </div>
    );
  }

  return (
    <div className="cashier-column" data-testid="cashier-screen">
      <div className="search-rows">
        <div className="search-row">
          <CustomerSearchField />
          <IconButton
            round
            title={ADD_CUSTOMER}
            icon={<UserPlus size={18} />}
            onClick={() => openCustomerForm()}
          />
          <IconButton
            round
            title={RESELECT_CUSTOMER}
            icon={<ListOrdered size={18} />}
            onClick={resetCustomer}
          />
        </div>
        <div className="search-row">
          <ProductSearchField />
          <StatusPill />
          <IconButton round title={CAMERA_SCAN} icon={<Camera size={18} />} onClick={openScanner} />
        </div>
      </div>

      <CartPanel />

      <section className="checkout-block">
        <CartSummary />
        <div className="action-bar">
          <div className="action-row">
            <button
              type="button"
              className={`tab-button${panel === "products" ? " active" : ""}`}
              title={PRODUCTS_TITLE}
              onClick={() => void toggleCatalogue()}
            >
              {PRODUCTS}
            </button>
            <button
              type="button"
              className={`tab-button${panel === "sales" ? " active" : ""}`}
              title={SALES_TITLE}
              onClick={() => void toggleSalesPanel()}
            >
              {SALES}
            </button>
            <button
              type="button"
              className={`tab-button${panel === "expenses" ? " active" : ""}`}
              title={EXPENSES_TITLE}
              onClick={() => void toggleExpensesPanel()}
            >
              {EXPENSES}
            </button>
            <span className="action-spacer" />
            <IconButton
              title={ADD_EXPENSE_TITLE}
              icon={<Plus size={18} />}
              onClick={() => void openExpenseForm()}
            />
            <IconButton
              title={CLEAR_CART_TITLE}
              icon={<Trash2 size={18} />}
              disabled={empty}
              onClick={askClearCart}
            />
            <IconButton
              title={CORRECTION_TITLE}
              icon={<ClipboardCheck size={18} />}
              disabled={empty || correcting}
              onClick={() => void correctCartNow()}
            />
            <IconButton
              title={WAREHOUSE_BILLER_ACTION}
              icon={<Warehouse size={18} />}
              onClick={() => useChromeStore.setState({ warehouseDialogOpen: true })}
            />
            <IconButton
              title={NOTES_TITLE}
              icon={<FileText size={18} />}
              active={notesSet}
              onClick={() => useCartUi.setState({ notesOpen: true })}
            />
            <IconButton
              title={SETTINGS_ACTION_TITLE}
              icon={<Settings size={18} />}
              active={panel === "settings"}
              onClick={() => void togglePanel("settings")}
            />
            <IconButton
              title={LOGOUT}
              icon={<LogOut size={18} />}
              onClick={() => useSessionStore.getState().setLogoutConfirm(true)}
            />
          </div>
          <div className="action-row bottom">
            <button
              type="button"
              className={`secondary${panel === "register" ? " active" : ""}`}
              title={REGISTER}
              onClick={() => void openRegisterPanel()}
            >
              {REGISTER}
            </button>
            <button
              type="button"
              className="secondary"
              title={HOLD_TITLE}
              disabled={empty || saving || holding}
              onClick={openHoldConfirm}
            >
              {HOLD}
            </button>
            <button
              type="button"
              className="secondary"
              title={OPEN_ORDERS}
              onClick={() => void openOpenOrders()}
            >
              {OPEN_ORDERS}
            </button>
            <button
              type="button"
              className="primary pay"
              title={PAYMENT_TITLE}
              disabled={empty}
              onClick={() => void openPayment()}
            >
              <CreditCard size={16} aria-hidden="true" />
              {PAYMENT}
            </button>
          </div>
        </div>
      </section>
      <CartDialogs />
      <LineEditor />
      <PaymentDialog />
      <OpenOrdersDialogs />
      <CustomerFormDialog />
      <RegisterDialogs />
      <SaleDetailDialog />
      <LaterPaymentDialog />
      <ProofDialog />
      <ScannerDialog />
      <OfflineQueueDialog />
    </div>
  );
}
