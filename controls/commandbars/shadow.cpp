/*
 * Casts drop shadows for popup bars as separate top-level windows: each shadowed bar gets a strip
 * below it and a strip along its right edge, and the strips show and hide with the bar through an
 * event filter. With a compositor the strips are translucent images that fade away from the bar
 * and at their ends; without one they are solid two-pixel strips. Under a theme with shadows each
 * strip is masked so the opening control and other shadowed bars stay uncovered. The manager owns
 * the strip windows and frees those whose bar was destroyed on its next change.
 */
#include "controls/commandbars/shadow.h"

#include "controls/commandbars/paint_manager.h"
#include "platform/qt/popup_windows.h"

#include <QEvent>
#include <QGuiApplication>
#include <QPainter>
#include <QRegion>
#include <algorithm>
#include <cstdlib>
#include <xcb/xcb.h>

// One shadow: a thin top-level window that follows its bar's visibility.
class CGVPShadowsManager::CShadowWnd : public QWidget {
public:
    CShadowWnd(CGVPShadowsManager* manager, QWidget* bar, bool bottom, bool themeShadow)
        : QWidget(nullptr, Qt::ToolTip | Qt::FramelessWindowHint | Qt::WindowDoesNotAcceptFocus |
                               Qt::X11BypassWindowManagerHint | Qt::WindowStaysOnTopHint),
          m_manager(manager), m_bar(bar), m_bottom(bottom), m_themeShadow(themeShadow) {
        // The strip never takes activation, and clicks pass through it to whatever lies beneath.
        setAttribute(Qt::WA_ShowWithoutActivating);
        setAttribute(Qt::WA_TransparentForMouseEvents);
        if (manager->IsLayered())
            setAttribute(Qt::WA_TranslucentBackground);
        bar->installEventFilter(this);
        // On Wayland a popup of its bar, placed beside it.
        platform::qt::TiePopupToOwner(*this, bar);
        // A destroyed bar's shadows hide at once and are freed with the next change.
        connect(bar, &QObject::destroyed, this, &QWidget::hide);
    }
    ~CShadowWnd() override {
        // m_bar is a QPointer, so it is null once the bar is gone and there is no filter left to
        // remove.
        if (m_bar)
            m_bar->removeEventFilter(this);
    }

    QWidget* Bar() const { return m_bar; }
    bool IsBottom() const { return m_bottom; }
    bool IsThemeShadow() const { return m_themeShadow; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (watched == m_bar) {
            if (event->type() == QEvent::Show)
                show();
            else if (event->type() == QEvent::Hide)
                hide();
        }
        return false;
    }

    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        if (m_manager->IsLayered()) {
            // Source mode writes the image's alpha as is instead of blending it; the length is the
            // strip's long side, width for the bottom strip and height for the right one.
            p.setCompositionMode(QPainter::CompositionMode_Source);
            p.drawImage(0, 0,
                        MakeLayeredShadow(m_bottom, m_bottom ? width() : height(),
                                          m_manager->GetShadowColor(), m_themeShadow));
        } else {
            p.fillRect(rect(), RefToQColor(GetSystemColorTable().SysColor(16)));
        }
    }

private:
    CGVPShadowsManager* m_manager;
    QPointer<QWidget> m_bar;
    bool m_bottom;
    bool m_themeShadow;
};

namespace {

// Per-pixel alpha needs a compositor: always there on Wayland, on X11 when a compositing
// manager owns the screen's _NET_WM_CM_S0 selection.
bool DisplayComposites() {
    if (!QGuiApplication::instance())
        return false;
    const QString platform = QGuiApplication::platformName();
    if (platform.startsWith(QLatin1String("wayland")))
        return true;
    if (platform != QLatin1String("xcb"))
        return false;
    auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
    xcb_connection_t* connection = x11 ? x11->connection() : nullptr;
    if (!connection)
        return false;
    static const char kName[] = "_NET_WM_CM_S0";
    xcb_intern_atom_reply_t* atom = xcb_intern_atom_reply(
        connection, xcb_intern_atom(connection, 1, sizeof kName - 1, kName), nullptr);
    if (!atom)
        return false;
    bool owned = false;
    if (atom->atom != XCB_ATOM_NONE) {
        xcb_get_selection_owner_reply_t* owner = xcb_get_selection_owner_reply(
            connection, xcb_get_selection_owner(connection, atom->atom), nullptr);
        owned = owner && owner->owner != XCB_WINDOW_NONE;
        free(owner);
    }
    free(atom);
    return owned;
}

} // namespace

// The compositor is looked for once, here, and the choice holds for the manager's life.
CGVPShadowsManager::CGVPShadowsManager() : m_layered(DisplayComposites()) {}
CGVPShadowsManager::~CGVPShadowsManager() {
    m_shadows.clear();
}

// Both strips are t thick and start t in from the bar's corner. Example: bar (0,0,100,50), t 4:
// bottom strip x 4..103, y 50..53; right strip x 100..103, y 4..49; the bottom strip alone covers
// the outer corner.
QRect CGVPShadowsManager::ShadowRect(const QRect& bar, bool bottom, int t) {
    const int right = bar.x() + bar.width(), lower = bar.y() + bar.height();
    if (bottom)
        return QRect(QPoint(bar.x() + t, lower), QPoint(right + t - 1, lower + t - 1));
    return QRect(QPoint(right, bar.y() + t), QPoint(right + t - 1, lower - 1));
}

QImage CGVPShadowsManager::MakeLayeredShadow(bool bottom, int length, COLORREF color,
                                             bool themeShadow) {
    // m halves opacity for theme shadows: with m 2 a pixel next to the bar, away from the ends,
    // gets alpha 15*2*4 = 120; with m 1, 60.
    const int m = themeShadow ? 1 : 2;
    const int w = bottom ? length : 4, h = bottom ? 4 : length;
    QImage image(std::max(w, 1), std::max(h, 1), QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    const int c[3] = {gvpcolor::GetR(color), gvpcolor::GetG(color), gvpcolor::GetB(color)};
    for (int y = 0; y < h; ++y) {
        auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < w; ++x) {
            const int across = bottom ? y : x; // 0 next to the bar
            const int along = bottom ? x : y;
            // d falls from 4 next to the bar to 1 at the outer edge, fading the strip linearly
            // outward.
            const int d = 4 - across;
            int e = 4;
            // e fades the first three pixels of both strips and the last three of the bottom
            // strip. Example, m 2: the pixel next to the bar at along 0 gets alpha 3*2*4*1 = 24.
            if (along < 4)
                e = along + 1;
            else if (bottom && along >= length - 4)
                e = length - along;
            int alpha, ch[3];
            if (e < 4) {
                alpha = 3 * m * d * e;
                for (int i = 0; i < 3; ++i)
                    ch[i] = c[i] * d * e / 20;
            } else {
                alpha = 15 * m * d;
                for (int i = 0; i < 3; ++i)
                    ch[i] = c[i] * d / 4;
            }
            // Alpha is capped at 255 and each channel at alpha, as premultiplied ARGB requires.
            alpha = std::min(alpha, 255);
            for (int& v : ch)
                v = std::min(v, alpha);
            line[x] = qRgba(ch[0], ch[1], ch[2], alpha);
        }
    }
    return image;
}

void CGVPShadowsManager::AddShadow(QWidget* bar, bool bottom, const QRect& exclude) {
    CGVPPaintManager* pm = CGVPPaintManager::GetCurrent();
    const bool themeShadow = pm && pm->HasShadows();
    auto shadow = std::make_unique<CShadowWnd>(this, bar, bottom, themeShadow);
    const QRect barRect = bar->frameGeometry();
    // Layered strips are 4 pixels thick to match the 4-pixel image; solid ones are 2.
    const QRect rc = ShadowRect(barRect, bottom, m_layered ? 4 : 2);
    shadow->setGeometry(rc);
    if (themeShadow) {
        // The opening control and the other shadowed popups stay uncovered.
        QRegion region(QRect(QPoint(0, 0), rc.size()));
        if (!exclude.isEmpty())
            region -= QRegion(exclude.translated(-rc.topLeft()));
        for (const auto& other : m_shadows)
            if (other->Bar() && other->Bar() != bar)
                region -= QRegion(other->Bar()->frameGeometry().translated(-rc.topLeft()));
        shadow->setMask(region);
    }
    // A bar not yet visible gets its strip shown later, by the filter on the bar's Show.
    if (bar->isVisible())
        shadow->show();
    // Appended only after masking, so a strip is never cut by its own bar.
    m_shadows.push_back(std::move(shadow));
}

void CGVPShadowsManager::SetShadows(QWidget* popupBar, const QRect& exclude) {
    if (!popupBar)
        return;
    // Strips of destroyed bars were already hidden; they are freed here before new ones are made.
    std::erase_if(m_shadows, [](const auto& s) { return !s->Bar(); });
    CGVPPaintManager* pm = CGVPPaintManager::GetCurrent();
    const bool themeShadows = pm && pm->HasShadows();
    // Without theme shadows, strips are made only on a compositing display with m_systemShadows
    // set.
    if (!themeShadows && !(m_layered && m_systemShadows))
        return;
    AddShadow(popupBar, true, exclude);
    AddShadow(popupBar, false, exclude);
}

void CGVPShadowsManager::ExcludeControl(QWidget* popupBar, const QRect& controlScreenRect) {
    CGVPPaintManager* pm = CGVPPaintManager::GetCurrent();
    if (!pm || !pm->HasShadows())
        return;
    for (auto& shadow : m_shadows) {
        if (shadow->Bar() != popupBar)
            continue;
        // An empty mask means none was set, so the cut starts from the whole strip.
        QRegion region = shadow->mask().isEmpty() ? QRegion(shadow->rect()) : shadow->mask();
        region -= QRegion(controlScreenRect.translated(-shadow->geometry().topLeft()));
        shadow->setMask(region);
    }
}

void CGVPShadowsManager::RemoveShadows(QWidget* popupBar) {
    // Erasing the unique_ptr deletes the strip window; strips of destroyed bars go too.
    std::erase_if(m_shadows, [&](const auto& s) { return !s->Bar() || s->Bar() == popupBar; });
}

int CGVPShadowsManager::ShadowCount(QWidget* popupBar) const {
    return static_cast<int>(std::count_if(m_shadows.begin(), m_shadows.end(),
                                          [&](const auto& s) { return s->Bar() == popupBar; }));
}
