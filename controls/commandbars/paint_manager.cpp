/*
 * Shared drawing and measuring routines of the command-bar paint manager, plus the global choice
 * of one theme object. SelectTheme replaces the single current manager and releases the old one by
 * reference count; GetPaintManager builds the default theme on first use. The same routines both
 * measure and paint: with draw false they return the size a control needs, and with draw true they
 * paint into its rect. Painting usually starts with DrawControlEntry for the background, then adds
 * images, captions, triangles or chevrons in the pen colour left on the painter. Popup captions
 * that do not fit are either elided or shortened in the middle, with path-style captions cached
 * per caption.
 */
#include "controls/commandbars/paint_manager.h"

#include "controls/commandbars/aux_data.h"
#include "controls/commandbars/draw_utils.h"
#include "controls/commandbars/shadow.h"
#include "controls/commandbars/theme_default.h"
#include "controls/commandbars/theme_office.h"
#include "platform/qt/gdi.h"

#include <QFontMetrics>
#include <QPainter>
#include <QPolygon>
#include <QStringList>
#include <algorithm>
#include <cstdlib>

#include "controls/commandbars/image_manager.h"

namespace {
// The single theme in use. It is null until SelectTheme runs, and null again after release.
CGVPPaintManager* g_current = nullptr;
} // namespace

// Left, right and popup bars lay controls out vertically; every other position counts as
// horizontal.
bool IsVerticalPosition(int position) {
    return position == gvpBarLeft || position == gvpBarRight || position == gvpBarPopup;
}

CGVPPaintManager::CGVPPaintManager() = default;
CGVPPaintManager::~CGVPPaintManager() = default;

CGVPPaintManager* CGVPPaintManager::GetCurrent() {
    return g_current;
}

// Selecting the theme already current does nothing. Ids 0, 2 and 3 pick their own classes; any
// other id, including the 1 used by GetPaintManager, builds CGVPDefaultTheme.
void CGVPPaintManager::SelectTheme(int theme) {
    if (g_current && g_current->GetThemeId() == theme)
        return;
    // The old one goes before the new one is built.
    if (g_current) {
        CGVPPaintManager* old = g_current;
        // The global is cleared before the release, so GetCurrent never returns a manager that is
        // being released.
        g_current = nullptr;
        old->InternalRelease();
    }
    CGVPPaintManager* created = nullptr;
    switch (theme) {
    case 0:
        created = new GVPPaintThemes::CGVPOfficeTheme; // owned through its reference count
        break;
    case 2:
        created = new GVPPaintThemes::CGVPOffice2003Theme;
        break;
    case 3:
        created = new GVPPaintThemes::CGVPNativeXPTheme;
        break;
    default:
        created = new GVPPaintThemes::CGVPDefaultTheme;
        break;
    }
    // The id is stored so that a later SelectTheme with the same id keeps this instance.
    created->m_nThemeId = theme;
    g_current = created;
}

void CGVPPaintManager::ReleaseGlobalPaintManager() {
    if (g_current) {
        CGVPPaintManager* old = g_current;
        g_current = nullptr;
        old->InternalRelease();
    }
}

// Deletes the manager once its last reference is dropped; the pointer must not be used afterwards.
void CGVPPaintManager::InternalRelease() {
    if (--m_refs == 0)
        delete this;
}

// Creates theme 1 lazily when none has been selected, so callers get a non-null manager.
CGVPPaintManager* GetPaintManager() {
    if (!CGVPPaintManager::GetCurrent())
        CGVPPaintManager::SelectTheme(1);
    return CGVPPaintManager::GetCurrent();
}

// The popped-up state counts only for the three popup control types. A control with no painted
// parent is drawn as if it sat on a top bar.
void CGVPPaintManager::DrawControlEntry(QPainter& dc, IPaintedControl* control) {
    const int type = control->GetType();
    const bool popuped = (type == gvpControlPopup || type == gvpControlButtonPopup ||
                          type == gvpControlSplitButtonPopup) &&
                         control->GetPopuped();
    IPaintedBar* bar = control->GetPaintedParent();
    DrawControlEntry(dc, control->GetRect(), control->GetEnabled(), control->GetSelected(),
                     control->GetPressed(), control->GetChecked(), popuped,
                     bar ? bar->GetPosition() : gvpBarTop);
}

// Draws three diagonal stripes in the bottom-right corner, each a two-pixel shadow line with a
// light line just outside it. With i = 0 the offset is 4, so the light line runs from (right-4,
// bottom) to (right, bottom-4); the next stripes sit 8 and 12 pixels in.
void CGVPPaintManager::DrawStatusBarGripper(QPainter& dc, QRect rc) {
    const QColor shadow = RefToQColor(GetSystemColorTable().SysColor(16));
    const QColor light = RefToQColor(GetSystemColorTable().SysColor(20));
    const int right = rc.x() + rc.width() - 1;
    const int bottom = rc.y() + rc.height() - 1;
    dc.save();
    // Antialiasing is turned off so the one-pixel diagonals land on whole pixels; save and restore
    // hand the caller's pen and hints back unchanged.
    dc.setRenderHint(QPainter::Antialiasing, false);
    for (int i = 0; i < 3; ++i) {
        const int off = 4 + i * 4;
        dc.setPen(shadow);
        dc.drawLine(right - off + 1, bottom, right, bottom - off + 1);
        dc.drawLine(right - off + 2, bottom, right, bottom - off + 2);
        dc.setPen(light);
        dc.drawLine(right - off, bottom, right, bottom - off);
    }
    dc.restore();
}

void CGVPPaintManager::FillDockBar(QPainter& dc, QWidget* dockBar, int) {
    if (dockBar)
        dc.fillRect(dockBar->rect(), GetQColor(15));
}

void CGVPPaintManager::FillStatusBar(QPainter& dc, QWidget* statusBar) {
    if (statusBar)
        dc.fillRect(statusBar->rect(), GetQColor(15));
}

void CGVPPaintManager::RefreshMetrics() {
    RefreshFonts();
    GetSystemColorTable().Refresh(false);
    if (CGVPShadowsManager* shadows = GetShadowsManager())
        shadows->SetShadowColor(0);
}

QMargins CGVPPaintManager::GetCommandBarBorders(IPaintedBar*) {
    return {2, 2, 2, 2};
}

const QFont& CGVPPaintManager::GetControlFont(IPaintedBar* bar, bool bold) {
    CGVPFonts& fonts = GetGlobalFonts();
    // Fonts are built on first use or once they are no longer valid. Left and right bars use the
    // vertical font whatever bold asks for.
    if (!fonts.valid)
        RefreshFonts();
    if (bar && (bar->GetPosition() == gvpBarLeft || bar->GetPosition() == gvpBarRight))
        return fonts.vertical;
    return bold ? fonts.bold : fonts.regular;
}

// Edit and combo box controls use their own routines on any bar. Other controls are drawn as menu
// items on popup bars and as toolbar buttons everywhere else.
QSize CGVPPaintManager::DrawControl(QPainter& dc, IPaintedControl* control, bool draw) {
    switch (control->GetType()) {
    case gvpControlEdit:
        return DrawEditControl(dc, control, draw);
    case gvpControlComboBox:
        return DrawComboBoxControl(dc, control, draw);
    default:
        break;
    }
    IPaintedBar* bar = control->GetPaintedParent();
    if (bar && bar->GetType() == gvpBarTypePopup)
        return DrawPopupBarControl(dc, control, draw);
    return DrawToolBarControl(dc, control, draw);
}

namespace {

// Two chevrons pointing right (down when `down`), each two pixels wide, the pair 4 apart.
void DrawChevrons(QPainter& dc, QPoint origin, bool down, const QColor& color) {
    for (int c = 0; c < 2; ++c) {
        for (int k = 0; k < 5; ++k) {
            // For k = 0 to 4 the offset runs 0, 1, 2, 1, 0, which puts each chevron's point at k =
            // 2.
            const int off = 2 - std::abs(k - 2);
            if (down)
                dc.fillRect(QRect(origin.x() + k, origin.y() + c * 4 + off, 1, 2), color);
            else
                dc.fillRect(QRect(origin.x() + c * 4 + off, origin.y() + k, 2, 1), color);
        }
    }
}

} // namespace

// With draw false, only the expand-toolbar button does layout: it places itself at the bar's end.
// Every kind reports zero width, and only the expand-menu button reports a height, of 12.
QSize CGVPPaintManager::DrawSpecialControl(QPainter& dc, int kind, IPaintedControl* control,
                                           IPaintedBar* bar, bool draw, QSize barSize,
                                           bool hiddenControls) {
    const bool vertical = bar && IsVerticalPosition(bar->GetPosition());
    switch (kind) {
    case gvpButtonExpandToolbar: {
        if (!draw) {
            const int cx = barSize.width(), cy = barSize.height();
            // Vertical bars put the button along the bottom, horizontal bars along the right. For
            // example, a 100x24 horizontal bar gives the rect from (87,2) to (97,21).
            control->SetRect(vertical ? QRect(QPoint(2, cy - 13), QPoint(cx - 3, cy - 3))
                                      : QRect(QPoint(cx - 13, 2), QPoint(cx - 3, cy - 3)));
            return {0, 0};
        }
        DrawControlEntry(dc, control);
        // The arrow and the chevrons take the pen colour that is on the painter after
        // DrawControlEntry.
        const QColor color = dc.pen().color();
        const QRect rc = control->GetRect();
        const int left = rc.x(), top = rc.y(), bottom = rc.y() + rc.height();
        const int centre = rc.x() + rc.width() / 2;
        if (vertical) {
            Triangle(dc, {left + 6, top + 3}, {left + 6, top + 7}, {left + 4, top + 5}, color);
            if (hiddenControls)
                DrawChevrons(dc, {left + rc.width() - 8, top + 2}, true, color);
        } else {
            Triangle(dc, {centre - 2, bottom - 7}, {centre + 2, bottom - 7}, {centre, bottom - 5},
                     color);
            if (hiddenControls)
                DrawChevrons(dc, {centre - 3, top + 3}, false, color);
        }
        return {0, 0};
    }
    case gvpButtonExpandMenu: {
        if (draw) {
            DrawControlEntry(dc, control);
            const QRect rc = control->GetRect();
            DrawChevrons(dc, {rc.x() + rc.width() / 2 - 2, rc.y() + rc.height() / 2 - 4}, true,
                         dc.pen().color());
        }
        return {0, 12};
    }
    case gvpButtonHideFloating: {
        if (draw) {
            DrawControlEntry(dc, control);
            const bool hot =
                control->GetSelected() || control->GetPressed() || control->GetPopuped();
            // The glyph uses the pen colour only while the button is selected, pressed or popped
            // up; otherwise it uses GetQColor(14).
            const QColor color = hot ? dc.pen().color() : GetQColor(14);
            DrawMarlettGlyph(dc, control->GetRect(), QLatin1Char('r'), color, MarlettPixelSize());
        }
        return {0, 0};
    }
    case gvpButtonExpandFloating: {
        if (draw) {
            DrawControlEntry(dc, control);
            const bool hot = control->GetSelected() || control->GetPopuped();
            const QColor color = hot ? dc.pen().color() : GetQColor(14);
            const QRect rc = control->GetRect();
            const int cx = rc.x() + rc.width() / 2, cy = rc.y() + rc.height() / 2;
            Triangle(dc, {cx - 3, cy - 2}, {cx + 3, cy - 2}, {cx, cy + 1}, color);
        }
        return {0, 0};
    }
    default:
        return {0, 0};
    }
}

QImage CGVPPaintManager::AnimateFrame(const QImage& buffer, const QImage& screen, int type,
                                      int step) const {
    // The step count is treated as at least 1. Types other than 2, 3 and 4, and any step at or
    // past the last, return the finished buffer unchanged.
    const int n = std::max(m_nAnimationSteps, 1);
    const int w = buffer.width(), h = buffer.height();
    if (step >= n || (type != 2 && type != 3 && type != 4))
        return buffer;
    const QImage src = buffer.convertToFormat(QImage::Format_ARGB32);
    // The screen is used as the background only when its size matches the buffer; otherwise the
    // frame starts fully transparent.
    const bool haveScreen = screen.size() == buffer.size();
    QImage frame = haveScreen ? screen.convertToFormat(QImage::Format_ARGB32)
                              : QImage(buffer.size(), QImage::Format_ARGB32);
    if (!haveScreen)
        frame.fill(Qt::transparent);
    if (type == 2 || type == 3) {
        // Types 2 and 3 slide in: the bottom-right part of the buffer is copied to the top-left
        // and grows in height each step, and for type 2 in width too. With n = 4, step 1 and a
        // 200x100 buffer, type 2 copies the 50x25 area starting at (150,75).
        const int fw = type == 2 ? w * step / n : w;
        const int fh = h * step / n;
        QPainter p(&frame);
        // Source composition replaces the screen pixels with the buffer's, alpha included, instead
        // of blending them.
        p.setCompositionMode(QPainter::CompositionMode_Source);
        p.drawImage(QPoint(0, 0), src, QRect(w - fw, h - fh, fw, fh));
        return frame;
    }
    // Type 4 fades: a grows with the step towards 255. For example, n = 4 and step 2 give a = 127,
    // roughly half buffer and half screen.
    const int a = 255 * step / n;
    for (int y = 0; y < h; ++y) {
        const auto* b = reinterpret_cast<const QRgb*>(src.constScanLine(y));
        auto* s = reinterpret_cast<QRgb*>(frame.scanLine(y));
        for (int x = 0; x < w; ++x) {
            if (!haveScreen) {
                // Nothing known of what lies behind: the picture comes up through its alpha.
                s[x] = qRgba(qRed(b[x]), qGreen(b[x]), qBlue(b[x]), qAlpha(b[x]) * a / 255);
                continue;
            }
            // Each channel weights the buffer by a and the screen by 255 - a; the result is always
            // opaque.
            auto mix = [&](int cb, int cs) { return (cb * a + cs * (255 - a)) / 256; };
            s[x] = qRgba(mix(qRed(b[x]), qRed(s[x])), mix(qGreen(b[x]), qGreen(s[x])),
                         mix(qBlue(b[x]), qBlue(s[x])), 255);
        }
    }
    return frame;
}

void CGVPPaintManager::Draw3dRect(QPainter& dc, QRect rc, COLORREF topLeft, COLORREF bottomRight) {
    const CGVPSystemColorTable& t = GetSystemColorTable();
    platform::qt::Draw3dRect(dc, platform::qt::GdiRect::FromQRect(rc), t.GetColor(topLeft),
                             t.GetColor(bottomRight));
}

void CGVPPaintManager::Rectangle(QPainter& dc, QRect rc, COLORREF pen, COLORREF brush) {
    // Empty or inverted rects draw nothing. Otherwise the fill comes first and the one-colour
    // border is drawn over its edge.
    if (rc.width() <= 0 || rc.height() <= 0)
        return;
    dc.fillRect(rc, GetQColor(brush));
    Draw3dRect(dc, rc, pen, pen);
}

void CGVPPaintManager::Line(QPainter& dc, int x1, int y1, int x2, int y2, COLORREF color) {
    platform::qt::DrawLine(dc, x1, y1, x2, y2, GetSystemColorTable().GetColor(color));
}

void CGVPPaintManager::Triangle(QPainter& dc, QPoint p0, QPoint p1, QPoint p2,
                                const QColor& color) {
    dc.save();
    dc.setRenderHint(QPainter::Antialiasing, false);
    // A zero-width cosmetic pen in the fill colour keeps the outline to single pixels, so small
    // arrows keep their exact shape.
    dc.setPen(QPen(color, 0));
    dc.setBrush(color);
    dc.drawPolygon(QPolygon({p0, p1, p2}));
    dc.restore();
}

void CGVPPaintManager::DrawCheckMark(QPainter& dc, QRect rc, const QColor& color) {
    const int l = rc.x(), t = rc.y();
    // The tick is drawn twice, the second time one pixel lower, to make it two pixels thick: a
    // short stroke from (l+6,t+9) down to (l+8,t+11), then a long one up to (l+13,t+6).
    for (int d = 0; d < 2; ++d) {
        platform::qt::DrawLine(dc, l + 6, t + 9 + d, l + 8, t + 11 + d, QColorToRef(color));
        platform::qt::DrawLine(dc, l + 8, t + 11 + d, l + 13, t + 6 + d, QColorToRef(color));
    }
}

// Places a popup item's shortcut flush right and fits the caption into the space left. A caption
// that fits is kept whole, a path-style caption is shortened in the middle through a cache, and
// any other caption is elided on the right without mnemonics.
CGVPPaintManager::PopupItemText CGVPPaintManager::LayoutPopupItemText(IPaintedControl* control,
                                                                      const QFontMetrics& fm) {
    const QRect rc = control->GetRect();
    const QString shortcut = control->GetShortcutText();
    const int left = rc.x() + PopupCaptionInset();
    const int right = rc.x() + rc.width() - kPopupShortcutInset;
    PopupItemText text;
    int captionEnd = rc.x() + rc.width();
    // Without a shortcut the caption may run to the item's right edge; with one it must stop
    // kPopupShortcutGap short of the shortcut.
    if (!shortcut.isEmpty()) {
        const int width = fm.horizontalAdvance(shortcut);
        text.shortcutRect = QRect(right - width, rc.y(), width, rc.height());
        captionEnd = text.shortcutRect.x() - kPopupShortcutGap;
    }
    const QString caption = StripMnemonics(control->GetCaption());
    // room is clamped at 0, so a shortcut wider than the item never gives a negative width.
    const int room = std::max(0, captionEnd - left);
    int width = fm.horizontalAdvance(caption);
    // For captions that end in a path, the first space separates the leading number from the path.
    // A caption with no space is elided like any other.
    const int pathAt = control->GetCaptionEndsInPath() ? control->GetCaption().indexOf(u' ') : -1;
    if (width <= room) {
        // A caption that fits keeps its mnemonic markers, while its width is measured without
        // them.
        text.caption = control->GetCaption();
    } else if (pathAt >= 0) {
        const QString whole = control->GetCaption();
        // The files of the menus shown lately: those of lists changed long ago go.
        if (m_shortenedPaths.size() >= kShortenedPathsKept && !m_shortenedPaths.contains(whole))
            m_shortenedPaths.clear();
        ShortenedPath& shortened = m_shortenedPaths[whole];
        // A cached entry is reused only while its room, full width and font height still match.
        // Any change recomputes it and adds to m_pathsShortened.
        if (shortened.caption.isEmpty() || shortened.room != room ||
            shortened.wholeWidth != width || shortened.lineHeight != fm.height()) {
            // The number and its mnemonic as they are, the path shortened in its middle.
            const QString number = whole.left(pathAt + 1);
            const QString lead = StripMnemonics(number);
            const QString path =
                ShortenPath(StripMnemonics(whole.mid(pathAt + 1)), room, [&](const QString& shown) {
                    return fm.horizontalAdvance(lead + shown);
                });
            ++m_pathsShortened;
            // Ampersands in the shortened path are doubled so they show literally, while the
            // number keeps its mnemonic. The stored width is measured without markers.
            shortened = {room, width, fm.height(),
                         number + QString(path).replace(u'&', QStringLiteral("&&")),
                         fm.horizontalAdvance(lead + path)};
        }
        text.caption = shortened.caption;
        text.whole = false;
        width = shortened.width;
    } else {
        // The elided text is measured as drawn and marked as having no mnemonics, because its
        // markers were already stripped.
        text.caption = fm.elidedText(caption, Qt::ElideRight, room);
        text.whole = false;
        text.mnemonics = false;
        width = fm.horizontalAdvance(text.caption);
    }
    text.captionRect = QRect(left, rc.y(), width, rc.height());
    return text;
}

QString CGVPPaintManager::StripMnemonics(const QString& text) {
    return platform::qt::StripPrefix(text).text;
}

// Returns the path unchanged if it fits. Otherwise it tries, in order: an ellipsis in place of
// middle folders, the ellipsis and name alone, the name with its middle elided, and finally the
// bare ellipsis. widthOf measures each candidate, which lets callers count a prefix.
QString CGVPPaintManager::ShortenPath(const QString& path, int room,
                                      const std::function<int(const QString&)>& widthOf) {
    if (widthOf(path) <= room)
        return path;
    const QString dots(QChar(0x2026));
    const qsizetype slash = path.lastIndexOf(u'/');
    const QString name = path.mid(slash + 1);
    // An absolute path's first folder is its root and the name after it ("/home").
    const QStringList folders = slash >= 0 ? path.left(slash).split(u'/') : QStringList();
    const qsizetype count = folders.size();
    // firstKept is capped at the folder count. For "/home/user/docs/file.txt" the folders are "",
    // home, user and docs, and firstKept is 2.
    const qsizetype firstKept = std::min<qsizetype>(count, path.startsWith(u'/') ? 2 : 1);
    const auto joined = [&](qsizetype head, qsizetype tail) {
        QStringList parts = folders.mid(0, head);
        parts << dots;
        parts << folders.mid(count - tail);
        parts << name;
        return parts.join(u'/');
    };
    // At least one folder goes: the nearest ones to the file kept first, then the first ones.
    for (qsizetype tail = count - firstKept - 1; tail >= 0; --tail) {
        if (widthOf(joined(firstKept, tail)) > room)
            continue;
        qsizetype head = firstKept;
        // Once a tail fits, leading folders are added one at a time while the result still fits;
        // the condition keeps at least one folder out.
        while (head + tail + 1 < count && widthOf(joined(head + 1, tail)) <= room)
            ++head;
        return joined(head, tail);
    }
    // joined(0, 0) gives "…/name". It is tried only when the path has a folder part.
    if (slash >= 0 && widthOf(joined(0, 0)) <= room)
        return joined(0, 0);
    // The name alone, its middle left out: its start and its end (the extension) stay.
    for (qsizetype kept = name.size() - 1; kept > 0; --kept) {
        // The start gets the larger share of the kept characters. For "report.txt" the first try
        // keeps 9 and gives "repor….txt".
        const QString shown = name.left(kept - kept / 2) + dots + name.right(kept / 2);
        if (widthOf(shown) <= room)
            return shown;
    }
    // The bare ellipsis is returned even if it is itself wider than room.
    return dots;
}

void CGVPPaintManager::GradientFill(QPainter& dc, QRect rc, COLORREF from, COLORREF to,
                                    bool horizontal) {
    const CGVPSystemColorTable& t = GetSystemColorTable();
    FillGradient(dc, rc, t.GetColor(from), t.GetColor(to), horizontal);
}

QSize CGVPPaintManager::DrawCaption(QPainter& dc, const QString& text, QRect rc, bool draw,
                                    bool vertical, bool centered, bool triangle, bool embossed) {
    const QString stripped = StripMnemonics(text);
    const QFontMetrics fm(dc.font());
    // The size ignores mnemonic markers, and an empty caption is measured as a space so it still
    // has width; vertical captions swap width and height.
    const int tw = fm.horizontalAdvance(stripped.isEmpty() ? QStringLiteral(" ") : stripped);
    const int th = fm.height();
    if (!draw)
        return vertical ? QSize(th, tw) : QSize(tw, th);

    const QColor color = dc.pen().color();
    const int flags = Qt::TextSingleLine | Qt::TextShowMnemonic;
    if (!vertical) {
        int x = rc.x();
        if (centered)
            x = rc.x() + (rc.width() - (tw + (triangle ? 5 : 0))) / 2;
        const QRect textRect(x, rc.y(), rc.x() + rc.width() - x, rc.height());
        if (embossed) {
            // The embossed copy is drawn first, one pixel down and right in GetQColor(20), so the
            // main text lies over it.
            dc.setPen(GetQColor(20));
            dc.drawText(textRect.translated(1, 1), flags | Qt::AlignVCenter | Qt::AlignLeft, text);
            dc.setPen(color);
        }
        dc.drawText(textRect, flags | Qt::AlignVCenter | Qt::AlignLeft, text);
        if (triangle) {
            const int end = x + tw, mid = rc.y() + rc.height() / 2;
            Triangle(dc, {end + 3, mid - 1}, {end + 7, mid - 1}, {end + 5, mid + 1}, color);
        }
        return {tw, th};
    }
    // Vertical: the text runs downwards with its top towards the right.
    const int x = rc.x() + rc.width() - (rc.width() - th + 1) / 2;
    int y = rc.y();
    if (centered)
        y = rc.y() + (rc.height() - (tw + (triangle ? 5 : 0))) / 2;
    auto drawAt = [&](int px, int py, const QColor& c) {
        dc.save();
        dc.translate(px, py);
        dc.rotate(90);
        dc.setPen(c);
        dc.drawText(QRect(0, 0, tw + 2, th), flags | Qt::AlignLeft | Qt::AlignTop, text);
        dc.restore();
    };
    if (embossed)
        drawAt(x + 1, y + 1, GetQColor(20));
    drawAt(x, y, color);
    if (triangle) {
        const int end = y + tw, mid = rc.x() + rc.width() / 2;
        Triangle(dc, {mid + 1, end + 3}, {mid + 1, end + 7}, {mid - 1, end + 5}, color);
    }
    return {th, tw};
}

bool CGVPPaintManager::ShowsImage(IPaintedControl* control) {
    // Only buttons not in caption-only style and the two button-popup types can show an image;
    // plain popups and all other types never do.
    switch (control->GetType()) {
    case gvpControlButton:
        return control->GetStyle() != gvpButtonCaption;
    case gvpControlButtonPopup:
    case gvpControlSplitButtonPopup:
        return true;
    default:
        return false;
    }
}

bool CGVPPaintManager::IsPopupType(int type) {
    return type == gvpControlPopup || type == gvpControlButtonPopup ||
           type == gvpControlSplitButtonPopup;
}

int CGVPPaintManager::TextHeight() {
    CGVPFonts& fonts = GetGlobalFonts();
    if (!fonts.valid)
        RefreshFonts();
    return fonts.textHeight;
}

// Sizes or draws a toolbar control around the bar's icon size (16x15 when there is no bar), with 7
// pixels of padding each way. faceCut narrows a split button's main face so that its arrow part is
// drawn separately.
QSize CGVPPaintManager::DrawToolBarButton(QPainter& dc, IPaintedControl* control, bool draw,
                                          int faceCut) {
    IPaintedBar* bar = control->GetPaintedParent();
    const QSize icon = bar ? bar->GetIconSize() : QSize(16, 15);
    const int w = icon.width() + 7, h = icon.height() + 7;
    const bool vertical = bar && IsVerticalPosition(bar->GetPosition());
    const int type = control->GetType();
    CGVPImageManagerIcon* image = ShowsImage(control) ? control->GetImage(icon.width()) : nullptr;
    // An icon without a normal image counts as no image, so a plain button then falls back to its
    // caption.
    if (image && !image->HasNormalIcon())
        image = nullptr;
    const int style = control->GetStyle();
    const bool hasCaption =
        type == gvpControlPopup ||
        (type == gvpControlButton &&
         (style == gvpButtonCaption || style == gvpButtonIconAndCaption || !image));

    const QSize textSize =
        hasCaption ? DrawCaption(dc, control->GetCaption(), {}, false, false, false, false, false)
                   : QSize();
    if (!draw) {
        switch (type) {
        case gvpControlPopup:
            // Popups take the text plus 16 by 6, swapped on vertical bars. Button popups are a
            // bare icon cell, and split buttons add 11 pixels for the arrow.
            return vertical ? QSize(textSize.height() + 6, textSize.width() + 16)
                            : QSize(textSize.width() + 16, textSize.height() + 6);
        case gvpControlButtonPopup:
            return {w, h};
        case gvpControlSplitButtonPopup:
            return {w + 11, h};
        default:
            break;
        }
        if (!hasCaption)
            return {w, h};
        // With an image, the text follows the icon cell plus 3 pixels; without one it gets 7
        // pixels of padding. For example, a 16x15 icon and 40x13 text give 66x22 on a horizontal
        // bar.
        const int along = textSize.width() + (image ? w + 3 : 7);
        const int across = std::max(h, textSize.height() + 6);
        return vertical ? QSize(across, along) : QSize(along, across);
    }

    const QRect rc = control->GetRect();
    const bool enabled = control->GetEnabled();
    const int selected = control->GetSelected();
    const int pressed = control->GetPressed();
    const bool checked = control->GetChecked();
    const bool popuped = control->GetPopuped();
    const int position = bar ? bar->GetPosition() : gvpBarTop;

    // A split button that is not popped up draws its face, and, when hot and enabled, its 12-pixel
    // arrow part separately. textPen is put back afterwards so the caption does not take the arrow
    // part's colour.
    if (type == gvpControlSplitButtonPopup && !popuped) {
        DrawControlEntry(dc, rc.adjusted(0, 0, -faceCut, 0), enabled, selected, pressed, checked,
                         false, position);
        const QPen textPen = dc.pen();
        const QRect arrow((rc.x() + rc.width()) - 12, rc.y(), 12, rc.height());
        if ((selected || pressed) && enabled)
            DrawControlEntry(dc, arrow, enabled, selected, 0, false, false, position);
        const int r = (rc.x() + rc.width()), mid = (rc.y() + rc.height() / 2);
        Triangle(dc, {r - 9, mid - 1}, {r - 5, mid - 1}, {r - 7, mid + 1}, dc.pen().color());
        dc.setPen(textPen);
    } else {
        DrawControlEntry(dc, control);
        if (type == gvpControlSplitButtonPopup) {
            const int r = (rc.x() + rc.width()), mid = (rc.y() + rc.height() / 2);
            Triangle(dc, {r - 9, mid - 1}, {r - 5, mid - 1}, {r - 7, mid + 1}, dc.pen().color());
        }
    }

    if (image) {
        // On vertical bars the image is centred across and set 4 pixels from the top; on
        // horizontal bars it is 3 pixels from the left and centred in height.
        const QPoint pt = vertical
                              ? QPoint(rc.x() + (rc.width() - image->GetWidth()) / 2, rc.y() + 4)
                              : QPoint(rc.x() + 3, rc.y() + (rc.height() - image->GetHeight()) / 2);
        DrawImage(dc, pt, image, selected, pressed, enabled, checked, popuped, true);
    }
    if (hasCaption) {
        QRect textRect = rc;
        // With an image, the text starts just past the icon cell; it is centred only when there is
        // no image, and a disabled caption is drawn embossed.
        if (image) {
            if (vertical)
                textRect.setTop(rc.y() + h - 1);
            else
                textRect.setLeft(rc.x() + w - 1);
        }
        DrawCaption(dc, control->GetCaption(), textRect, true, vertical, !image, false, !enabled);
    }
    return rc.size();
}
