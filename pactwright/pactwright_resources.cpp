/*
 * Builds the program's two menus, its toolbar, its shortcut keys and its command prompts, and
 * registers them with the shared CGVPResources instance under the resource ids. One menu is for
 * the frame while no document is open and one is for document windows; the toolbar and keys are
 * registered only under kMainResource. The prompts are stored by command id, so every menu item,
 * button and key that carries that id shares its prompt. A QIconEngine subclass draws the program
 * icon as vector shapes at any requested size, and PactwrightIcon hands a new engine to each
 * QIcon.
 */
#include "pactwright/pactwright_resources.h"

#include "controls/commandbars/resources.h"
#include "pactwright/pactwright_ids.h"
#include "platform/qt/virtual_keys.h"

#include <QIconEngine>
#include <QPainter>
#include <QPainterPath>
#include <iterator>
#include <memory>

using namespace pw_ids;

namespace {

// Both menus call this, so their View popups hold the same items.
void AddViewBars(GVPMenu& view) {
    view.Item("&Toolbar", kViewToolbar).Item("&Status Bar", kViewStatusBar);
}

// Both menus call this, so their Help popups hold the same item.
void AddHelp(GVPMenu& help) {
    help.Item("&Help Topics", kHelpFinder);
}

// Shown while no document is open.
GVPMenuPtr FrameMenu() {
    // Popup adds a submenu and answers a reference to it; Item and Separator answer an object on
    // which further Item calls chain, so each line adds several entries in order.
    auto menu = std::make_shared<GVPMenu>();
    GVPMenu& file = menu->Popup("&File");
    file.Item("&New\tCtrl+N", kFileNew).Item("&Open...\tCtrl+O", kFileOpen).Separator();
    file.Item("P&rint Setup...", kFilePrintSetup).Separator();
    file.Item("Recent File", kFileMru1).Separator().Item("E&xit", kAppExit);
    AddViewBars(menu->Popup("&View"));
    AddHelp(menu->Popup("&Help"));
    return menu;
}

// Adds Close, Save, printing, an Edit popup and a Window popup to the frame menu's items; each
// shortcut text after a tab agrees with an entry in Accelerators.
GVPMenuPtr DocumentMenu() {
    auto menu = std::make_shared<GVPMenu>();
    GVPMenu& file = menu->Popup("&File");
    file.Item("&New\tCtrl+N", kFileNew).Item("&Open...\tCtrl+O", kFileOpen);
    file.Item("&Close", kFileClose).Item("&Save\tCtrl+S", kFileSave);
    file.Item("Save &As...", kFileSaveAs).Separator();
    file.Item("&Print...\tCtrl+P", kFilePrint).Item("Print Pre&view", kFilePrintPreview);
    file.Item("P&rint Setup...", kFilePrintSetup).Separator();
    file.Item("Recent File", kFileMru1).Separator().Item("E&xit", kAppExit);
    GVPMenu& edit = menu->Popup("&Edit");
    edit.Item("&Undo\tCtrl+Z", kEditUndo).Separator();
    edit.Item("Cu&t\tCtrl+X", kEditCut).Item("&Copy\tCtrl+C", kEditCopy);
    edit.Item("&Paste\tCtrl+V", kEditPaste).Separator();
    edit.Item("New Co&mmand\tCtrl+M", kNewCommand).Item("New P&aram\tCtrl+A", kNewParam);
    edit.Item("New &Byte\tCtrl+B", kNewByte).Separator();
    edit.Item("&Remove Command", kRemoveCommand).Item("Remove Pa&ram", kRemoveParam);
    edit.Item("Remove B&yte", kRemoveByte);
    AddViewBars(menu->Popup("&View"));
    GVPMenu& window = menu->Popup("&Window");
    window.Item("&New Window", kWindowNew).Item("&Cascade", kWindowCascade);
    window.Item("&Tile", kWindowTile).Item("&Arrange Icons", kWindowArrange);
    window.Item("Windows", kWindowList);
    AddHelp(menu->Popup("&Help"));
    return menu;
}

// ids lists the buttons from left to right, with 0 between groups; iconNames gives a theme icon
// name for each nonzero id in ids.
GVPToolBarResource ToolBar() {
    GVPToolBarResource bar;
    bar.ids = {kFileNew,   kFileOpen, kFileSave,  0, kEditCut,    kEditCopy,
               kEditPaste, 0,         kFilePrint, 0, kContextHelp};
    bar.iconNames = {{kFileNew, "document-new"},     {kFileOpen, "document-open"},
                     {kFileSave, "document-save"},   {kEditCut, "edit-cut"},
                     {kEditCopy, "edit-copy"},       {kEditPaste, "edit-paste"},
                     {kFilePrint, "document-print"}, {kContextHelp, "help-whatsthis"}};
    return bar;
}

GVPAcceleratorTable Accelerators() {
    using namespace platform::qt;
    // Every entry carries kVirtKey, so each key value is a virtual-key code, with letters written
    // as upper-case characters; ctrl, shift and alt each add one modifier to it.
    const std::uint8_t key = GVPAccel::kVirtKey;
    const std::uint8_t ctrl = key | GVPAccel::kControl;
    const std::uint8_t shift = key | GVPAccel::kShift;
    const std::uint8_t alt = key | GVPAccel::kAlt;
    // Narrows a command id to the 16-bit field the table stores.
    const auto cmd = [](unsigned id) { return std::uint16_t(id); };
    // Undo, Cut, Copy and Paste each have two entries, so either key runs the command; F1 and
    // Shift+F1 split kHelp from kContextHelp, and VK_F1 + 5 with and without Shift gives the
    // previous and next pane.
    return {
        {ctrl, 'N', cmd(kFileNew)},
        {ctrl, 'O', cmd(kFileOpen)},
        {ctrl, 'S', cmd(kFileSave)},
        {ctrl, 'P', cmd(kFilePrint)},
        {ctrl, 'Z', cmd(kEditUndo)},
        {alt, std::uint16_t(0x08), cmd(kEditUndo)},
        {ctrl, 'X', cmd(kEditCut)},
        {shift, std::uint16_t(VK_DELETE), cmd(kEditCut)},
        {ctrl, 'C', cmd(kEditCopy)},
        {ctrl, std::uint16_t(0x2D), cmd(kEditCopy)}, // Insert
        {ctrl, 'V', cmd(kEditPaste)},
        {shift, std::uint16_t(0x2D), cmd(kEditPaste)},
        {ctrl, 'M', cmd(kNewCommand)},
        {ctrl, 'A', cmd(kNewParam)},
        {ctrl, 'B', cmd(kNewByte)},
        {key, std::uint16_t(VK_F1), cmd(kHelp)},
        {shift, std::uint16_t(VK_F1), cmd(kContextHelp)},
        {key, std::uint16_t(VK_F1 + 5), cmd(kNextPane)},
        {shift, std::uint16_t(VK_F1 + 5), cmd(kPrevPane)},
    };
}

// Draws the icon in a 32 by 32 design square scaled to the rectangle asked for, so every size
// is drawn rather than scaled from a picture.
class PactwrightIconEngine : public QIconEngine {
public:
    // Centres the largest square that fits in rect and scales the 32-unit design into it; for a 48
    // by 32 rect at the origin, side is 32, the origin moves to (8, 0) and the scale is 1.
    void paint(QPainter* painter, const QRect& rect, QIcon::Mode mode, QIcon::State) override {
        painter->save();
        painter->setRenderHint(QPainter::Antialiasing);
        const qreal side = qMin(rect.width(), rect.height());
        painter->translate(rect.x() + (rect.width() - side) / 2.0,
                           rect.y() + (rect.height() - side) / 2.0);
        painter->scale(side / 32.0, side / 32.0);
        // Disabled icons keep each colour's lightness but lose its hue: 0xF5D142 gives qGray 199
        // and is drawn as the grey 199, 199, 199.
        const bool grey = mode == QIcon::Disabled;
        auto colour = [grey](QRgb rgb) {
            const QColor c(rgb);
            return grey ? QColor::fromHsv(0, 0, qGray(rgb)) : c;
        };

        // The protocol sheet with its corner folded.
        QPainterPath sheet;
        // The outline cuts the top right corner from (20, 1.5) to (27, 8.5); the fold drawn next
        // fills that corner with a darker triangle on top of the sheet.
        sheet.moveTo(5, 1.5);
        sheet.lineTo(20, 1.5);
        sheet.lineTo(27, 8.5);
        sheet.lineTo(27, 30.5);
        sheet.lineTo(5, 30.5);
        sheet.closeSubpath();
        painter->setPen(QPen(colour(0x4A4A4A), 1.2, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        painter->setBrush(colour(0xFCFCF4));
        painter->drawPath(sheet);
        QPainterPath fold;
        fold.moveTo(20, 1.5);
        fold.lineTo(20, 8.5);
        fold.lineTo(27, 8.5);
        fold.closeSubpath();
        painter->setBrush(colour(0xD2D2C8));
        painter->drawPath(fold);

        // The command lines of the file.
        painter->setPen(QPen(colour(0x7A8EA8), 1.6, Qt::SolidLine, Qt::RoundCap));
        // Three lines of different lengths, starting from the same left edge.
        painter->drawLine(QPointF(8.5, 6), QPointF(16.5, 6));
        painter->drawLine(QPointF(8.5, 10.5), QPointF(23.5, 10.5));
        painter->drawLine(QPointF(8.5, 15), QPointF(20.5, 15));

        // The device's serial connector: a nine-pin plug shell with its pins.
        QPainterPath shell;
        // The shell is 20 units wide at the top and 15 at the bottom, both centred on x = 21; it
        // runs past the sheet's right edge at 27 and is drawn after the sheet, so it covers that
        // edge.
        shell.moveTo(11, 19);
        shell.lineTo(31, 19);
        shell.lineTo(28.5, 30);
        shell.lineTo(13.5, 30);
        shell.closeSubpath();
        painter->setPen(QPen(colour(0x262B33), 1.2, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        painter->setBrush(colour(0x5E6875));
        painter->drawPath(shell);
        // The pins are filled without an outline.
        painter->setPen(Qt::NoPen);
        painter->setBrush(colour(0xF5D142));
        // The top row runs from x = 14.6 to 27.4 and the bottom row from 16.2 to 25.8, both
        // centred on x = 21 like the shell, so each lower pin sits under a gap in the row above.
        for (int pin = 0; pin < 5; ++pin)
            painter->drawEllipse(QPointF(14.6 + pin * 3.2, 22.4), 1.15, 1.15);
        for (int pin = 0; pin < 4; ++pin)
            painter->drawEllipse(QPointF(16.2 + pin * 3.2, 26.6), 1.15, 1.15);
        // Undoes the transform, pen, brush and render hint, so the caller's painter comes back as
        // it was given.
        painter->restore();
    }

    // On a transparent ground: the engine's own default leaves the ground undefined.
    QPixmap pixmap(const QSize& size, QIcon::Mode mode, QIcon::State state) override {
        // Forwards to scaledPixmap at a ratio of 1, so both paths draw the same way.
        return scaledPixmap(size, mode, state, 1.0);
    }
    QPixmap scaledPixmap(const QSize& size, QIcon::Mode mode, QIcon::State state,
                         qreal scale) override {
        // The picture is sized in device pixels: 32 by 32 at scale 2 gives 64 by 64, and the ratio
        // set afterwards makes it report 32 by 32 logical pixels.
        QPixmap picture(size * scale);
        picture.fill(Qt::transparent);
        {
            // The painter is scoped to this block, so painting has ended before the ratio is set
            // and the pixmap is returned.
            QPainter painter(&picture);
            paint(&painter, QRect(QPoint(0, 0), picture.size()), mode, state);
        }
        picture.setDevicePixelRatio(scale);
        return picture;
    }
    // The engine holds no state, so a fresh engine is an exact copy.
    QIconEngine* clone() const override { return new PactwrightIconEngine; }
    QString key() const override { return QStringLiteral("PactwrightIconEngine"); }
    // The sizes a window manager is offered.
    QList<QSize> availableSizes(QIcon::Mode, QIcon::State) override {
        // Seven square sizes from 16 to 256; paint draws any other size just as well.
        return {QSize(16, 16), QSize(24, 24),   QSize(32, 32),  QSize(48, 48),
                QSize(64, 64), QSize(128, 128), QSize(256, 256)};
    }
};

} // namespace

// QIcon takes ownership of the engine and deletes it with the icon.
QIcon PactwrightIcon() {
    return QIcon(new PactwrightIconEngine);
}

// Fills the shared resource instance; menus, toolbar and keys are set before the prompts, and each
// prompt is keyed by the same command ids the menus and toolbar use.
void RegisterPactwrightResources() {
    CGVPResources& res = CGVPResources::Instance();
    res.SetMenu(kMainResource, FrameMenu());
    res.SetMenu(kDocResource, DocumentMenu());
    res.SetToolBar(kMainResource, ToolBar());
    res.SetAccelerators(kMainResource, Accelerators());
    // Most texts hold two parts split by a line break: a full sentence and a short name.
    const std::pair<unsigned, const char*> strings[] = {
        {kFileNew, "Create a new document\nNew"},
        {kFileOpen, "Open an existing document\nOpen"},
        {kFileClose, "Close the active document\nClose"},
        {kFileSave, "Save the active document\nSave"},
        {kFileSaveAs, "Save the active document with a new name\nSave As"},
        {kFilePrint, "Print the active document\nPrint"},
        {kFilePrintPreview, "Display full pages\nPrint Preview"},
        {kFilePrintSetup, "Change the printer and printing options\nPrint Setup"},
        {kAppExit, "Quit the application; prompts to save documents\nExit"},
        {kEditCut, "Cut the selection and put it on the Clipboard\nCut"},
        {kEditCopy, "Copy the selection and put it on the Clipboard\nCopy"},
        {kEditPaste, "Insert Clipboard contents\nPaste"},
        {kEditUndo, "Undo the last action\nUndo"},
        {kNewCommand, "Add a new command to the protocol\nNew Command"},
        {kNewParam, "Add a new param to the current command\nNew Param"},
        {kNewByte, "Add a new byte to the current command\nNew Byte"},
        {kRemoveCommand, "Remove current command from the protocol"},
        {kRemoveParam, "Remove current param from the command\nRemove Param"},
        {kRemoveByte, "Remove current byte from the command\nRemove Byte"},
        {kWindowNew, "Open another window for the active document\nNew Window"},
        {kWindowArrange, "Arrange icons at the bottom of the window\nArrange Icons"},
        {kWindowCascade, "Arrange windows so they overlap\nCascade Windows"},
        {kWindowTile, "Arrange windows as non-overlapping tiles\nTile Windows"},
        {kViewToolbar, "Show or hide the toolbar\nToggle ToolBar"},
        {kViewStatusBar, "Show or hide the status bar\nToggle StatusBar"},
        {kHelpFinder, "List Help topics\nHelp Topics"},
        {kHelp, "Display help for current task or command\nHelp"},
        {kContextHelp, "Display help for clicked on buttons, menus and windows\nHelp"},
        {kNextPane, "Switch to the next window pane\nNext Pane"},
        {kPrevPane, "Switch back to the previous window pane\nPrevious Pane"},
    };
    // Each text is converted from UTF-8 and stored under its command id.
    for (const auto& [id, text] : strings)
        res.SetString(id, QString::fromUtf8(text));
}
