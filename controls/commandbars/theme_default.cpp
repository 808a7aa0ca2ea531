/*
 * Paints command-bar elements in a beveled three-dimensional style on top of CGVPPaintManager.
 * Each Draw* method either measures, when draw is false, and returns a size, or paints into the
 * rect the control reports and returns that rect's size. DrawRectangle picks a sunken or raised
 * frame from a control's selected, pressed, checked and popuped states, and DrawImage picks the
 * matching icon variant; popup items, list items and the customize entry reuse both.
 * DrawFieldControl's measuring pass stores label and drop-button widths on the control, and its
 * painting pass reads them back. CGVPNativeXPTheme reuses all of this and changes only two icon
 * flags and its id.
 */
#include "controls/commandbars/theme_default.h"

#include "controls/commandbars/aux_data.h"
#include "controls/commandbars/draw_utils.h"
#include "controls/commandbars/image_manager.h"

#include <QFontMetrics>
#include <QLineEdit>
#include <QPainter>
#include <QWidget>
#include <algorithm>

namespace GVPPaintThemes {

namespace {

// Exclusive right edge, one past QRect::right(); Bottom is the same on the vertical axis.
int Right(const QRect& rc) {
    return rc.x() + rc.width();
}
int Bottom(const QRect& rc) {
    return rc.y() + rc.height();
}
// Vertical centre, rounded down: y 10 with height 21 gives 20.
int Mid(const QRect& rc) {
    return rc.y() + rc.height() / 2;
}

// Sunken and Raised pass the same two colour indices in swapped order, so each frame is the
// other's inverse.
void Sunken(QPainter& dc, QRect rc) {
    CGVPPaintManager::Draw3dRect(dc, rc, 16, 20);
}
void Raised(QPainter& dc, QRect rc) {
    CGVPPaintManager::Draw3dRect(dc, rc, 20, 16);
}

// Alternating pixels of face and highlight, anchored to the painter's origin.
void FillDither(QPainter& dc, QRect rc) {
    // Pixels whose coordinates add up to an odd number take index 20 and the rest index 15.
    // Because 8 is even, the checkerboard stays seamless where the brush tiles.
    QImage pattern(8, 8, QImage::Format_RGB32);
    const QRgb face = GetQColor(15).rgb(), light = GetQColor(20).rgb();
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 8; ++x)
            pattern.setPixel(x, y, (x + y) % 2 ? light : face);
    dc.fillRect(rc, QBrush(pattern));
}

} // namespace

// A virtual call made inside a constructor runs this class's version, not an override in a
// subclass.
CGVPDefaultTheme::CGVPDefaultTheme() {
    RefreshMetrics();
}

// States are tested in priority order: disabled, checked, popuped or pressed == 2, selected,
// pressed. Selected and pressed are ints in which 2 is its own state. Traced on an enabled,
// unchecked item: selected 1 with pressed 0 draws raised, and selected 1 with pressed 1 draws
// sunken. A disabled item gets a frame only when it is checked outside a toolbar or selected is 2.
// The trailing bar position is ignored.
void CGVPDefaultTheme::DrawRectangle(QPainter& dc, QRect rc, int selected, int pressed,
                                     bool enabled, bool checked, bool popuped, bool toolbar, int) {
    if (!enabled) {
        if ((checked && !toolbar) || selected == 2)
            Sunken(dc, rc);
        return;
    }
    if (checked) {
        // Only a checked item that is idle gets the dither under its sunken frame; hovering or
        // pressing it leaves the background as it was.
        if (!selected && !pressed)
            FillDither(dc, rc);
        Sunken(dc, rc);
        return;
    }
    // pressed == 2 sinks the frame whether or not the item is selected.
    if (popuped || pressed == 2) {
        Sunken(dc, rc);
        return;
    }
    if (selected) {
        if (pressed)
            Sunken(dc, rc);
        else
            Raised(dc, rc);
        return;
    }
    // Pressed while not selected (the pointer has left a held button) draws raised, not sunken.
    if (pressed)
        Raised(dc, rc);
}

// Frames the entry as a toolbar item (toolbar true). It then leaves the pen at index 18, or 17
// when disabled, with a transparent background, so the caller's text is drawn in the colour that
// matches.
void CGVPDefaultTheme::DrawControlEntry(QPainter& dc, QRect rc, bool enabled, int selected,
                                        int pressed, bool checked, bool popuped, int barPosition) {
    DrawRectangle(dc, rc, selected, pressed, enabled, checked, popuped, true, barPosition);
    dc.setPen(GetQColor(enabled ? 18 : 17));
    dc.setBackgroundMode(Qt::TransparentMode);
}

// Draws nothing without a normal icon. A disabled icon is either the prepared disabled image or an
// embossed pair of silhouettes: index 20 offset one pixel down-right, under index 16 at pt.
void CGVPDefaultTheme::DrawImage(QPainter& dc, QPoint pt, CGVPImageManagerIcon* image, int selected,
                                 int pressed, bool enabled, bool checked, bool popuped, bool) {
    if (!image || !image->HasNormalIcon())
        return;
    if (!enabled) {
        if (m_bDisabledIcons) {
            dc.drawImage(pt, image->GetDisabledIcon());
        } else {
            dc.drawImage(pt + QPoint(1, 1), gvpimage::Silhouette(image->GetIcon(), GetQColor(20)));
            dc.drawImage(pt, gvpimage::Silhouette(image->GetIcon(), GetQColor(16)));
        }
        return;
    }
    if (popuped || checked) {
        // A popuped but unchecked control keeps the normal icon even when hot. Traced: popuped
        // true, checked false, selected 1 gives 1 && (false || false), so the normal icon is
        // drawn.
        const bool hot = (selected || pressed) && (checked || !popuped);
        dc.drawImage(pt, hot ? image->GetHotIcon() : image->GetIcon());
        return;
    }
    if (!selected && !pressed) {
        dc.drawImage(pt, m_bFadedIcons ? image->GetFadedIcon() : image->GetIcon());
        return;
    }
    // A pushed control shows the hot icon shifted one pixel down-right, which reads as pressed in.
    if ((selected && pressed) || pressed == 2) {
        dc.drawImage(pt + QPoint(1, 1), image->GetHotIcon());
        return;
    }
    // On hover the shadow sits at +1,+1 and the hot icon is lifted to -1,-1, two pixels apart.
    if (m_bIconShadow) {
        dc.drawImage(pt + QPoint(1, 1), image->GetShadowIcon());
        dc.drawImage(pt - QPoint(1, 1), image->GetHotIcon());
    } else {
        dc.drawImage(pt, image->GetHotIcon());
    }
}

// Single-line and vertical centring are always added to the caller's flags. When measuring, an
// empty rc is replaced by a 10000x1000 box so the text size is effectively unconstrained. When
// drawing, it returns rc's size, not the text's.
QSize CGVPDefaultTheme::DrawControlText(QPainter& dc, const QString& text, QRect rc, int flags,
                                        bool draw, bool selected, bool enabled) {
    const QFontMetrics fm(dc.font());
    const int format = flags | Qt::TextSingleLine | Qt::AlignVCenter;
    if (!draw)
        return fm.boundingRect(rc.isEmpty() ? QRect(0, 0, 10000, 1000) : rc, format, text).size();
    // Disabled, unselected text first gets a copy in index 20 one pixel down-right. The caller's
    // pen is then restored for the main text.
    if (!selected && !enabled) {
        const QPen pen = dc.pen();
        dc.setPen(GetQColor(20));
        dc.drawText(rc.translated(1, 1), format, text);
        dc.setPen(pen);
    }
    dc.drawText(rc, format, text);
    return rc.size();
}

// Measuring width is the caption's advance (mnemonics stripped, so '&' adds nothing), plus the
// shortcut's advance, plus 60. Height is at least 20. For example, a caption of 50 and a shortcut
// of 40 give 150.
QSize CGVPDefaultTheme::DrawPopupBarControl(QPainter& dc, IPaintedControl* control, bool draw) {
    const int h = TextHeight();
    const QFontMetrics fm(dc.font());
    const QString caption = StripMnemonics(control->GetCaption());
    const QString shortcut = control->GetShortcutText();
    if (!draw) {
        // The caption's column, the gap before the shortcut and the submenu arrow's column.
        const int w = fm.horizontalAdvance(caption) + fm.horizontalAdvance(shortcut) + 60;
        // The build fails if the caption inset of 24 plus the shortcut gap and inset constants
        // grow past the 60 added above.
        static_assert(24 + kPopupShortcutGap + kPopupShortcutInset <= 60);
        return {w, std::max(20, h - 4)};
    }
    const QRect rc = control->GetRect();
    const int type = control->GetType();
    const bool enabled = control->GetEnabled();
    const int selected = control->GetSelected();
    const bool checked = control->GetChecked();
    const bool popuped = control->GetPopuped();

    // The rarely-used fill covers the whole item first, so everything drawn after it goes on top.
    if (control->IsRarelyUsed())
        dc.fillRect(rc, GetQColor(22));
    const QColor text = GetQColor(!enabled ? 17 : selected ? 14 : 18);

    // A 20-pixel column at the left holds the image or the check mark. It is framed with pressed 0
    // and toolbar false, so a disabled checked item still gets a sunken frame.
    const QRect column(rc.x(), rc.y(), 20, rc.height());
    CGVPImageManagerIcon* image = ShowsImage(control) ? control->GetImage(16) : nullptr;
    if (image && image->HasNormalIcon()) {
        DrawRectangle(dc, column, selected, 0, enabled, checked, false, false, gvpBarPopup);
        DrawImage(dc, {rc.x() + 2, rc.y() + (rc.height() - image->GetHeight()) / 2}, image,
                  selected, 0, enabled, checked, popuped, false);
    } else if (checked) {
        DrawRectangle(dc, column, selected, 0, enabled, checked, false, false, gvpBarPopup);
        // The check mark box is 20x20, centred vertically and shifted one pixel left of the
        // column.
        DrawCheckMark(dc, QRect(column.x() - 1, rc.y() + (rc.height() - 20) / 2, 20, 20),
                      GetQColor(enabled ? 18 : 17));
    }
    // The highlight starts at x + 21, which leaves the column and a one-pixel gap unpainted.
    if (selected)
        Rectangle(dc, QRect(rc.x() + 21, rc.y(), Right(rc) - rc.x() - 21, rc.height()), 13, 13);

    const int right = Right(rc), mid = Mid(rc);
    if (IsPopupType(type)) {
        QColor arrow = text;
        // An enabled split-button popup gets a divider 20 pixels from the right edge. While it is
        // open and hovered, that 20-pixel part is sunk, and the arrow is always index 18.
        if (type == gvpControlSplitButtonPopup && enabled) {
            Line(dc, right - 20, rc.y(), right - 20, Bottom(rc), selected ? 16 : 18);
            if (popuped && selected)
                Sunken(dc, QRect(right - 20, rc.y(), 20, rc.height()));
            arrow = GetQColor(18);
        }
        // Right-pointing arrow, 3 pixels wide and 6 tall, with its tip at right - 8.
        Triangle(dc, {right - 11, mid - 3}, {right - 8, mid}, {right - 11, mid + 3}, arrow);
    }

    dc.setPen(text);
    dc.setBackgroundMode(Qt::TransparentMode);
    const PopupItemText shown = LayoutPopupItemText(control, fm);
    // The caption's 24-pixel offset must stay equal to PopupCaptionInset.
    const QRect textRect(rc.x() + 24, rc.y(), right - rc.x() - 24, rc.height());
    DrawControlText(dc, shown.caption, textRect,
                    Qt::AlignLeft | (shown.mnemonics ? int(Qt::TextShowMnemonic) : 0), true,
                    selected, enabled);
    // The shortcut is right-aligned and ends kPopupShortcutInset before the right edge. Because it
    // goes through DrawControlText, a disabled shortcut is embossed like the caption.
    if (!shortcut.isEmpty())
        DrawControlText(dc, shortcut,
                        QRect(rc.x() + 28, rc.y(), right - kPopupShortcutInset - rc.x() - 28,
                              rc.height()),
                        Qt::AlignRight, true, selected, enabled);
    return rc.size();
}

// Fixed at 24 to match the caption rect in DrawPopupBarControl; change both together.
int CGVPDefaultTheme::PopupCaptionInset() const {
    return 24;
}

QSize CGVPDefaultTheme::DrawToolBarControl(QPainter& dc, IPaintedControl* control, bool draw) {
    return DrawToolBarButton(dc, control, draw, 12);
}

// Shared by combo boxes and edits. The measuring pass must run before painting, because it writes
// the label width and drop-button width that painting reads back. If the drop width was never set,
// painting falls back to blank + 2.
QSize CGVPDefaultTheme::DrawFieldControl(QPainter& dc, IPaintedControl* control, bool draw,
                                         bool combo) {
    CGVPFonts& fonts = GetGlobalFonts();
    // Fonts are rebuilt lazily, whenever they are marked invalid.
    if (!fonts.valid)
        RefreshFonts();
    const QFontMetrics fm(fonts.iconTitle);
    // The icon-title line height sets both the control height (blank + 8) and the drop-button
    // width (blank + 2).
    const int blank = fm.height();
    IPaintedBar* bar = control->GetPaintedParent();
    const bool menu = bar && bar->GetType() == gvpBarTypePopup;
    const QString caption = control->GetCaption();
    const int captionWidth = fm.horizontalAdvance(StripMnemonics(caption));

    if (!draw) {
        int labelWidth = 0;
        int width = control->GetWidth();
        // In a popup menu the label always shows, is 29 pixels wider than its caption, and adds to
        // the width. For example, caption 40 and set width 100 give a label of 69 and a width of
        // 169. On a toolbar the label appears only with GetShowLabel, and the field shares the set
        // width.
        if (menu) {
            labelWidth = captionWidth + 29;
            width += labelWidth;
        } else if (control->GetShowLabel()) {
            labelWidth = captionWidth + 5;
        }
        control->SetLabelWidth(labelWidth);
        if (combo)
            control->SetDropButtonWidth(blank + 2);
        else if (QLineEdit* edit = control->GetEditWindow(); edit && !menu)
            // The field shows its whole text: the control grows past its set width for it
            // (label, the field's insets of 4 and 3, and the edit's own margins and cursor).
            width = std::max(width, labelWidth + 7 + fm.horizontalAdvance(edit->text()) + 8);
        // Every measuring pass gives the edit the icon-title font and zero left/right text
        // margins, keeping top and bottom. This makes the edit's text agree with the width
        // computed above.
        if (QLineEdit* edit = control->GetEditWindow()) {
            edit->setFont(fonts.iconTitle);
            const QMargins m = edit->textMargins();
            edit->setTextMargins(0, m.top(), 0, m.bottom());
        }
        return {width, blank + 8};
    }

    const QRect rc = control->GetRect();
    const bool enabled = control->GetEnabled();
    const int selected = control->GetSelected();
    const int labelWidth = control->GetLabelWidth();
    // The same index colours both the label text and the second side of the field's frame.
    const COLORREF label = enabled ? 18 : 17;
    dc.save();
    dc.setFont(fonts.iconTitle);
    dc.setBackgroundMode(Qt::TransparentMode);
    dc.setPen(GetQColor(label));
    if (labelWidth > 0) {
        // The label starts 22 pixels in within menus and 2 on toolbars, and ends at labelWidth;
        // the field takes the rest.
        const int x = rc.x() + (menu ? 22 : 2);
        DrawControlText(dc, caption, QRect(x, rc.y(), rc.x() + labelWidth - x, rc.height()),
                        Qt::AlignLeft | Qt::TextShowMnemonic, true, selected, enabled);
    }
    const QRect field(rc.x() + labelWidth, rc.y(), rc.width() - labelWidth, rc.height());
    // An enabled field is filled inside its one-pixel frame with index 5. A disabled field gets no
    // fill, and its frame uses 16 only when selected is 2.
    if (enabled) {
        dc.fillRect(field.adjusted(1, 1, -1, -1), GetQColor(5));
        Draw3dRect(dc, field, 16, label);
    } else {
        Draw3dRect(dc, field, selected == 2 ? 16 : 20, label);
    }
    if (combo) {
        const int dropWidth =
            control->GetDropButtonWidth() > 0 ? control->GetDropButtonWidth() : blank + 2;
        // The button sits inside the field's frame, one pixel from its right, top and bottom, and
        // is sunk while dropped down.
        const QRect button(Right(field) - dropWidth - 1, field.y() + 1, dropWidth,
                           field.height() - 2);
        dc.fillRect(button, GetQColor(15));
        if (control->IsDroppedDown())
            Sunken(dc, button);
        else
            Raised(dc, button);
        DrawMarlettGlyph(dc, button, QLatin1Char('u'), GetQColor(label), MarlettPixelSize());
        // Without an edit window the theme paints the list text itself, in index 8, between a
        // 3-pixel left inset and the button.
        if (!control->GetEditWindow()) {
            dc.setPen(GetQColor(8));
            dc.drawText(QRect(field.x() + 3, field.y(), button.x() - field.x() - 3, field.height()),
                        Qt::AlignVCenter | Qt::AlignLeft | Qt::TextSingleLine,
                        control->GetListText());
        }
    }
    // Undoes the font, pen and background mode set since save.
    dc.restore();
    return rc.size();
}

QSize CGVPDefaultTheme::DrawComboBoxControl(QPainter& dc, IPaintedControl* control, bool draw) {
    return DrawFieldControl(dc, control, draw, true);
}

QSize CGVPDefaultTheme::DrawEditControl(QPainter& dc, IPaintedControl* control, bool draw) {
    return DrawFieldControl(dc, control, draw, false);
}

QSize CGVPDefaultTheme::DrawListBoxControl(QPainter& dc, IPaintedControl* control, QRect item,
                                           bool selected, bool draw) {
    const QFontMetrics fm(dc.font());
    const QString caption = StripMnemonics(control->GetCaption());
    // Measures the caption plus 40, with the same height rule as popup items.
    if (!draw)
        return {fm.horizontalAdvance(caption) + 40, std::max(20, TextHeight() - 4)};
    dc.fillRect(item, GetQColor(15));
    const QRect column(item.x(), item.y(), 20, item.height());
    if (CGVPImageManagerIcon* image = control->GetImage(16); image && image->HasNormalIcon()) {
        DrawRectangle(dc, column, selected, 0, true, false, false, false, gvpBarPopup);
        DrawImage(dc, {item.x() + 2, item.y() + (item.height() - image->GetHeight()) / 2}, image,
                  selected, 0, true, false, false, false);
    }
    if (selected)
        Rectangle(dc, QRect(item.x() + 21, item.y(), item.width() - 21, item.height()), 13, 13);
    const QColor text = GetQColor(selected ? 14 : 18);
    dc.setPen(text);
    // Fourteen pixels are kept clear at the right for the arrow, and a longer caption is elided to
    // fit.
    const QRect textRect(item.x() + 24, item.y(), item.width() - 24 - 14, item.height());
    dc.drawText(textRect, Qt::AlignVCenter | Qt::AlignLeft | Qt::TextSingleLine,
                fm.elidedText(caption, Qt::ElideRight, textRect.width()));
    const int right = Right(item), mid = Mid(item);
    if (IsPopupType(control->GetType())) {
        // Larger arrow than in popup items: 5 wide and 10 tall, with its tip at right - 7.
        Triangle(dc, {right - 7, mid}, {right - 12, mid - 5}, {right - 12, mid + 5}, text);
        if (control->GetType() == gvpControlSplitButtonPopup)
            Line(dc, right - 20, item.y(), right - 20, Bottom(item), 16);
    }
    return item.size();
}

// Floating and popup bars get an outer frame with indices 15 and 0 plus a raised frame one pixel
// inside it. Docked bars get a single raised frame over the fill.
void CGVPDefaultTheme::FillCommandBar(QPainter& dc, IPaintedBar* bar) {
    const QRect rc = bar->GetWidget()->rect();
    dc.fillRect(rc, GetQColor(15));
    const int position = bar->GetPosition();
    if (position == gvpBarFloating || position == gvpBarPopup ||
        bar->GetType() == gvpBarTypePopup) {
        Draw3dRect(dc, rc, 15, 0);
        Raised(dc, rc.adjusted(1, 1, -1, -1));
    } else {
        Raised(dc, rc);
    }
}

// Returns the space the gripper takes: 6 pixels of width on horizontal bars, 8 of height on
// vertical bars, the title rect's size on floating bars, and nothing otherwise.
QSize CGVPDefaultTheme::DrawCommandBarGripper(QPainter& dc, IPaintedBar* bar, bool draw) {
    const QRect rc = bar->GetWidget()->rect();
    switch (bar->GetPosition()) {
    case gvpBarTop:
    case gvpBarBottom:
        if (draw)
            Raised(dc, QRect(3, 3, 3, rc.height() - 6));
        return {6, 0};
    case gvpBarLeft:
    case gvpBarRight:
        if (draw)
            Raised(dc, QRect(3, 3, rc.width() - 6, 3));
        return {0, 8};
    case gvpBarFloating: {
        CGVPFonts& fonts = GetGlobalFonts();
        if (!fonts.valid)
            RefreshFonts();
        const QFontMetrics fm(fonts.smallCaption);
        // The title runs from (3,3) to width - 4, and its height is max(18, font height + 3) - 3.
        // A font height of 13 gives a height of 15 and a width of width - 6.
        const QRect title(QPoint(3, 3),
                          QPoint(rc.width() - 3 - 1, std::max(18, fm.height() + 3) - 1));
        if (draw) {
            dc.fillRect(title, GetQColor(2));
            dc.save();
            dc.setFont(fonts.smallCaption);
            dc.setPen(GetQColor(20));
            dc.drawText(QRect(5, 3, title.width() - 2, title.height()),
                        Qt::AlignVCenter | Qt::AlignLeft | Qt::TextSingleLine, bar->GetTitle());
            dc.restore();
        }
        return title.size();
    }
    default:
        return {0, 0};
    }
}

QSize CGVPDefaultTheme::DrawCommandBarSeparator(QPainter& dc, IPaintedBar* bar,
                                                IPaintedControl* control, bool draw) {
    // Always reserves 8 pixels; nothing is drawn when measuring or without a control.
    if (!draw || !control)
        return {0, 8};
    const QRect rc = control->GetRect();
    const QRect client = bar->GetWidget()->rect();
    if (bar->GetType() == gvpBarTypePopup) {
        Sunken(dc, QRect(14, rc.y() - 5, client.width() - 28, 2));
        return {0, 8};
    }
    const bool vertical = IsVerticalPosition(bar->GetPosition());
    if (vertical == control->GetWrap())
        Sunken(dc, control->GetWrap() ? QRect(rc.x() - 4, 2, 2, client.height() - 4)
                                      : QRect(rc.x() - 4, rc.y(), 2, rc.height()));
    else
        Sunken(dc, control->GetWrap() ? QRect(2, rc.y() - 4, client.width() - 4, 2)
                                      : QRect(rc.x(), rc.y() - 4, rc.width(), 2));
    return {0, 8};
}

// Combo boxes keep their rect. Popup items shrink one pixel on each side horizontally, controls on
// vertical bars grow one pixel vertically, and all others grow one pixel horizontally.
void CGVPDefaultTheme::AdjustExcludeRect(QRect& rc, IPaintedControl* control) {
    if (control->GetType() == gvpControlComboBox)
        return;
    IPaintedBar* bar = control->GetPaintedParent();
    if (bar && bar->GetType() == gvpBarTypePopup)
        rc.adjust(1, 0, -1, 0);
    else if (bar && IsVerticalPosition(bar->GetPosition()))
        rc.adjust(0, -1, 0, 1);
    else
        rc.adjust(-1, 0, 1, 0);
}

void CGVPDefaultTheme::DrawStatusBarPane(QPainter& dc, QRect rc, int paneStyle,
                                         const QString& text) {
    constexpr int kNoBorders = 0x0100;
    // The 0x0100 bit of the pane style suppresses the frame. The text is inset 2 pixels
    // horizontally and 1 vertically either way.
    if (!(paneStyle & kNoBorders))
        Sunken(dc, rc);
    dc.setPen(GetQColor(18));
    dc.drawText(rc.adjusted(2, 1, -2, -1), Qt::AlignVCenter | Qt::AlignLeft | Qt::TextSingleLine,
                text);
}

QSize CGVPDefaultTheme::DrawSpecialControl(QPainter& dc, int kind, IPaintedControl* control,
                                           IPaintedBar* bar, bool draw, QSize barSize,
                                           bool hiddenControls) {
    // The floating hide and expand buttons get a face fill while pressed, hovered or open, before
    // the base draws them.
    if (draw && (kind == gvpButtonHideFloating || kind == gvpButtonExpandFloating) &&
        (control->GetPressed() || control->GetSelected() || control->GetPopuped()))
        dc.fillRect(control->GetRect(), GetQColor(15));
    if (kind != gvpButtonCustomize)
        return CGVPPaintManager::DrawSpecialControl(dc, kind, control, bar, draw, barSize,
                                                    hiddenControls);
    // Only the customize entry is drawn here. It is measured as a popup item plus 24 for its extra
    // check column.
    const QSize item = DrawPopupBarControl(dc, control, false);
    if (!draw)
        return {item.width() + 24, item.height()};
    const QRect rc = control->GetRect();
    const bool enabled = control->GetEnabled();
    const int selected = control->GetSelected();
    // Layout from the left: a 20-pixel check column, the image at +24, the highlight from +45, and
    // the caption from +48.
    const QRect check(rc.x(), rc.y(), 20, rc.height());
    if (control->GetChecked()) {
        DrawRectangle(dc, check, selected, 0, enabled, true, false, false, gvpBarPopup);
        DrawCheckMark(dc, QRect(check.x() - 1, rc.y() + (rc.height() - 20) / 2, 20, 20),
                      GetQColor(enabled ? 18 : 17));
    }
    if (CGVPImageManagerIcon* image = control->GetImage(16); image && image->HasNormalIcon())
        DrawImage(dc, {rc.x() + 24, rc.y() + (rc.height() - image->GetHeight()) / 2}, image,
                  selected, 0, enabled, false, false, false);
    if (selected)
        Rectangle(dc, QRect(rc.x() + 45, rc.y(), rc.width() - 45, rc.height()), 13, 13);
    dc.setPen(GetQColor(!enabled ? 17 : selected ? 14 : 18));
    DrawControlText(dc, control->GetCaption(),
                    QRect(rc.x() + 48, rc.y(), rc.width() - 48, rc.height()),
                    Qt::AlignLeft | Qt::TextShowMnemonic, true, selected, enabled);
    return rc.size();
}

QMargins CGVPDefaultTheme::GetCommandBarBorders(IPaintedBar* bar) {
    // Popup bars get 3 pixels of border on every side; all other bars, and a null bar, get 2.
    if (bar && (bar->GetType() == gvpBarTypePopup || bar->GetPosition() == gvpBarPopup))
        return {3, 3, 3, 3};
    return {2, 2, 2, 2};
}

QSize CGVPDefaultTheme::DrawTearOffGripper(QPainter& dc, QRect rc, bool selected, bool draw) {
    // The bottom row is left unpainted; 8 pixels of height are reserved whether drawing or not.
    if (draw)
        dc.fillRect(QRect(rc.x(), rc.y(), rc.width(), rc.height() - 1),
                    GetQColor(selected ? 2 : 3));
    return {0, 8};
}

// Turns on faded icons and turns off icon shadows; m_bDisabledIcons keeps the base's value.
CGVPNativeXPTheme::CGVPNativeXPTheme() {
    m_bFadedIcons = true;
    m_bIconShadow = false;
}

} // namespace GVPPaintThemes
