// The base of a modal dialog whose values move by a data exchange: they are shown in the
// controls each time the dialog opens and read back on OK, where a failed check keeps the
// dialog open. The dialog lists its fields once (DoDataExchange) and keeps its values in the
// members it was given; nothing is copied in before exec() or out after it.
#pragma once

#include "controls/dialogkit/data_exchange.h"
#include "controls/dialogkit/dialog_kit.h"

#include <QDialog>
#include <QShowEvent>
#include <functional>

namespace dialogs {

class ExchangeDialog : public QDialog {
public:
    using QDialog::QDialog;

    // Where the dialog stands once its values are shown (centred on its parent, say).
    std::function<void(QDialog&)> placement;
    // What a run answers for Esc and the window's close button.
    int cancelled = QDialog::Rejected;

    // The modal run.
    int Run() {
        const int result = exec();
        return result == QDialog::Rejected ? cancelled : result;
    }

    void accept() override {
        DataExchange dx = DataExchange::Reading();
        DoDataExchange(dx);
        if (dx.Failed() || !Validate())
            return;
        QDialog::accept();
    }

protected:
    virtual void DoDataExchange(DataExchange& dx) = 0;
    // After the values are shown: enable, fill or title what depends on them.
    virtual void OnValuesShown() {}
    // After a successful read on OK: false keeps the dialog open.
    virtual bool Validate() { return true; }

    void showEvent(QShowEvent* event) override {
        if (!event->spontaneous()) {
            // Controls are made in whatever order suits the code; Tab goes as the eye does.
            TabInLayoutOrder(*this);
            DataExchange dx = DataExchange::Showing();
            DoDataExchange(dx);
            OnValuesShown();
            if (placement)
                placement(*this);
        }
        QDialog::showEvent(event);
    }
};

} // namespace dialogs
