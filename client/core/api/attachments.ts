import type { MultipartFile } from "./multipart";

/** A picked proof image: standard base64 without the data-URL prefix. */
export interface PaymentAttachment {
  name: string;
  /** "image/jpeg" when the picked file reports none. */
  mime: string;
  dataBase64: string;
}

export function filePart(field: string, attachment: PaymentAttachment): MultipartFile {
  return {
    field,
    name: attachment.name,
    mime: attachment.mime || "image/jpeg",
    dataBase64: attachment.dataBase64,
  };
}
