/*
 * Runs a one-shot What's This mode. StartWhatsThis enters Qt's mode and installs an
 * application-wide event filter that waits for the next mouse press or Escape. A press asks
 * WhatsThisText for the text at that screen point, ends the mode, then shows the text in a What's
 * This popup. WhatsThisText walks from the widget under the point up through its parents, so the
 * innermost command bar, tree or grid decides the text.
 */
#include "pactwright/whats_this.h"

#include "controls/commandbars/command_bar.h"
#include "controls/commandbars/control_base.h"
#include "controls/commandbars/controls.h"
#include "controls/commandbars/resources.h"
#include "pactwright/left_view.h"
#include "pactwright/pactwright_view.h"

#include <QApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QWhatsThis>

namespace pactwright {

namespace {

// While What's This mode is on, a click on a toolbar button shows its command's prompt, a click
// on the tree or the grid a short text of the pane. Escape (or any other click) leaves.
class WhatsThisClicks : public QObject {
public:
    static void Start() {
        // One static filter serves every Start.
        static WhatsThisClicks filter;
        QWhatsThis::enterWhatsThisMode();
        qApp->installEventFilter(&filter);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::KeyPress &&
            static_cast<QKeyEvent*>(event)->key() == Qt::Key_Escape) {
            Stop();
            // Escape ends the mode but is let through, so the focused widget still receives it.
            return false;
        }
        if (event->type() != QEvent::MouseButtonPress || !watched->isWidgetType())
            return false;
        auto* mouse = static_cast<QMouseEvent*>(event);
        const QPoint at = mouse->globalPosition().toPoint();
        const QString text = WhatsThisText(at);
        Stop();
        if (!text.isEmpty())
            QWhatsThis::showText(at, text, QApplication::widgetAt(at));
        // The press is swallowed even when there is no text, so the click that leaves the mode
        // never reaches the button or pane under it.
        return true;
    }

private:
    void Stop() {
        qApp->removeEventFilter(this);
        QWhatsThis::leaveWhatsThisMode();
    }
};

} // namespace

QString WhatsThisText(QPoint globalPos) {
    QString text;
    for (QWidget* w = QApplication::widgetAt(globalPos); w && text.isEmpty();
         w = w->parentWidget()) {
        // A bar with no control at the point, or a control whose resource string is empty, leaves
        // text empty and the walk goes on to the bar's parents.
        if (auto* bar = dynamic_cast<CGVPCommandBar*>(w)) {
            // The hit test takes bar coordinates. Only the string's first line is kept, so "Open a
            // file\nOpen" gives "Open a file".
            if (CGVPControls* controls = bar->GetControls())
                if (CGVPControl* control = controls->HitTest(bar->mapFromGlobal(globalPos)))
                    text = CGVPResources::Instance()
                               .String(unsigned(control->GetID()))
                               .section(QLatin1Char('\n'), 0, 0);
        } else if (dynamic_cast<CLeftView*>(w)) {
            text = QStringLiteral("The command tree: the device at the top, the command "
                                  "categories under it and the commands in them. Select "
                                  "an item to show it in the grid.");
        } else if (dynamic_cast<CPactwrightView*>(w)) {
            text = QStringLiteral("The command grid: the settings of the device or of the "
                                  "selected command. Double-click a Data cell to edit it.");
        }
    }
    return text;
}

void StartWhatsThis() {
    WhatsThisClicks::Start();
}

} // namespace pactwright
