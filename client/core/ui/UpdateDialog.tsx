import { ArrowRight } from "lucide-react";
import { dismissUpdate, installUpdate } from "../frame/updateFlow";
import { useChromeStore } from "../state/chrome";
import {
  CURRENT_VERSION,
  NEW_VERSION,
  UPDATE_DOWNLOADING,
  UPDATE_INSTALLING,
  UPDATE_LATER,
  UPDATE_NOW,
  UPDATE_TEXT_PREFIX,
  UPDATE_TEXT_SUFFIX,
  UPDATE_TITLE,
  UPDATE_WAIT,
  VERSION_PREFIX,
} from "../texts";
import { progressPercent } from "../update/updates";
import { Modal } from "./Modal";

export function UpdateDialog() {
  const offer = useChromeStore((state) => state.updateOffer);
  const installing = useChromeStore((state) => state.updateInstalling);
  const progress = useChromeStore((state) => state.updateProgress);
  if (!offer) return null;
  const percent = progressPercent(progress);
  return (
    <Modal title={UPDATE_TITLE} testId="update-dialog">
      <div className="modal-body">
        <p>
          {UPDATE_TEXT_PREFIX}
          {VERSION_PREFIX}
          {offer.version}
          {UPDATE_TEXT_SUFFIX}
        </p>
        <div className="version-row">
          <div>
            <small>{CURRENT_VERSION}</small>
            <strong>
              {VERSION_PREFIX}
              {offer.currentVersion}
            </strong>
          </div>
          <ArrowRight size={18} aria-hidden="true" />
          <div>
            <small>{NEW_VERSION}</small>
            <strong>
              {VERSION_PREFIX}
              {offer.version}
            </strong>
          </div>
        </div>
        {offer.notes && <pre className="release-notes">{offer.notes}</pre>}
        {installing && (
          <div className="progress-block">
            <div className="progress-label">
              <span>{UPDATE_DOWNLOADING}</span>
              <span>{percent === undefined ? UPDATE_WAIT : `${percent}%`}</span>
            </div>
            <progress
              max={progress.total ?? 1}
              value={progress.total ? progress.downloaded : undefined}
            />
          </div>
        )}
        <div className="modal-actions">
          <button type="button" className="secondary" disabled={installing} onClick={dismissUpdate}>
            {UPDATE_LATER}
          </button>
          <button
            type="button"
            className="primary"
            disabled={installing}
            onClick={() => void installUpdate()}
          >
            {installing ? UPDATE_INSTALLING : UPDATE_NOW}
          </button>
        </div>
      </div>
    </Modal>
  );
}
