#include "app/gui/velmora_templates.h"

#include "app/gui/document_commands.h"
#include "app/gui/shell_dialogs.h"

#include "views/sequences/frames/event_frames.h"

#include "controls/commandbars/frame.h"
#include "link/dat_doc.h"
#include "platform/paths.h"
#include "platform/qt/qt_ui_services.h"

#include <QCloseEvent>
#include <QMdiArea>
#include <algorithm>

namespace pq = platform::qt;

pq::TemplateResources ResourcesOf(int id) {
    pq::TemplateResources resources;
    resources.id = id;
    const auto kinds = AllViewKinds();
    const auto kind = std::find_if(kinds.begin(), kinds.end(), [id](const ViewKind& k) {
        return k.docTemplate.resources == id;
    });
    if (kind == kinds.end())
        return resources;
    resources.hasMenu = true;
    resources.hasAccelerators = kind->docTemplate.keys;
    // The script's own window shows the program's icon; the other kinds with an icon of their
    // own take it from the desktop's icon theme.
    if (id == int(vl_ids::kScriptMenu))
        resources.icon = VelmoraIcon();
    else if (!kind->docTemplate.icon.empty())
        resources.icon = QIcon::fromTheme(QString::fromLatin1(
            kind->docTemplate.icon.data(), qsizetype(kind->docTemplate.icon.size())));
    return resources;
}

namespace {

bool LastFrameOf(const platform::Document& doc, const void* frame) {
    const auto& views = doc.Views();
    return std::none_of(views.begin(), views.end(),
                        [frame](platform::View* view) { return view->FrameId() != frame; });
}

} // namespace

bool MayCloseScriptWindow(CVLDoc& doc, const void* frame) {
    // Another frame still shows the script: closing this one loses nothing.
    if (!LastFrameOf(doc, frame))
        return true;
    if (doc.IsHeld()) {
        // The compile or transfer works on the script: it stops first.
        if (doc.m_nCompileRunning)
            doc.m_nAbortRequested = 1;
        return false;
    }
    return AskToSaveScript(doc);
}

bool MayCloseImageWindow(CDatDoc& doc, const void* frame) {
    return !LastFrameOf(doc, frame) || AskToSaveImage(doc);
}

CMDIChildRememberWnd::CMDIChildRememberWnd(CVLDoc& doc, const FrameKind& kind, bool& closingScript)
    : PlacementFrame(QSize(kind.width, kind.height)), doc_(&doc), kind_(kind),
      closingScript_(closingScript) {
    storedPlacement = [this] { return StoredPlacement(); };
    savePlacement = [this](const pq::PlacementRecord& record) { SavePlacement(record); };
    connect(this, &QMdiSubWindow::aboutToActivate, this, [this] { UpdateTitle(); });
}

pq::PlacementRecord CMDIChildRememberWnd::StoredPlacement() const {
    pq::PlacementRecord record;
    if (!doc_)
        return record;
    const auto& pos = doc_->m_anWindowPos[kind_.windowKind];
    record.x = pos[0];
    record.y = pos[1];
    record.width = pos[2];
    record.height = pos[3];
    record.maximised = doc_->m_anMaximized[kind_.windowKind] != 0;
    record.minimised = doc_->m_anMinimized[kind_.windowKind] != 0;
    return record;
}

void CMDIChildRememberWnd::SavePlacement(const pq::PlacementRecord& record) {
    if (!doc_)
        return;
    doc_->m_anWindowPos[kind_.windowKind] = {record.x, record.y, record.width, record.height};
    doc_->m_anMaximized[kind_.windowKind] = record.maximised ? 1 : 0;
    doc_->m_anMinimized[kind_.windowKind] = record.minimised ? 1 : 0;
}

void CMDIChildRememberWnd::UpdateTitle() {
    if (!doc_)
        return;
    // The first view names the frame.
    std::string title = Views().empty() ? std::string() : Views().front()->FrameCaption();
    if (title.empty() && windowTitle().isEmpty())
        title = std::string(kind_.titlePrefix) + doc_->GetScriptName();
    if (!title.empty() && pq::FromQString(windowTitle()) != title)
        setWindowTitle(pq::ToQString(title));
}

void CMDIChildRememberWnd::InitialShow() {
    UpdateTitle();
    PlacementFrame::InitialShow();
    // The sequence list keeps where it opened in the script at once; the other kinds write
    // their record when the user moves or sizes them.
    if (kind_.windowKind == CVLDoc::kWinSequenceList)
        SavePlacement(Current());
}

void CMDIChildRememberWnd::closeEvent(QCloseEvent* event) {
    CVLDoc* doc = doc_;
    if (!doc || closingScript_) {
        // Detached, or closed by its script's own close: nothing to ask.
        doc_ = nullptr;
        PlacementFrame::closeEvent(event);
        return;
    }
    const bool compile = kind_.windowKind == CVLDoc::kWinCompile;
    const bool sequences = kind_.windowKind == CVLDoc::kWinSequenceList;
    if ((compile || sequences) && doc->IsHeld()) {
        // A running compile or transfer is stopped, never orphaned: the window stays.
        if (doc->m_nCompileRunning)
            doc->m_nAbortRequested = 1;
        event->ignore();
        return;
    }
    if (sequences) {
        // The sequence list stands for the script: asked once, then every window goes.
        if (!AskToSaveScript(*doc)) {
            event->ignore();
            return;
        }
        closingScript_ = true;
        doc->CloseCompileErrorDialog();
        if (closeScript)
            closeScript(*doc);
        else
            doc->CloseAllFrames();
        closingScript_ = false;
        doc_ = nullptr;
        PlacementFrame::closeEvent(event);
        return;
    }
    if (!MayCloseScriptWindow(*doc, static_cast<const pq::MdiChildFrame*>(this))) {
        event->ignore();
        return;
    }
    // Kinds that share a record (the inputs, the cross reference, the timecode triggers): the
    // record goes to the one the user saw last of those still on screen.
    if (QMdiArea* area = mdiArea()) {
        const QList<QMdiSubWindow*> frames = area->subWindowList(QMdiArea::ActivationHistoryOrder);
        for (auto it = frames.rbegin(); it != frames.rend(); ++it) {
            auto* other = dynamic_cast<CMDIChildRememberWnd*>(*it);
            if (other && other != this && other->doc_ == doc &&
                other->kind_.windowKind == kind_.windowKind && !other->FirstActivationPending()) {
                other->SavePlacement(other->Current());
                break;
            }
        }
    }
    // The script may go with its last window.
    doc_ = nullptr;
    PlacementFrame::closeEvent(event);
}

VelmoraTemplates::VelmoraTemplates(QMdiArea& area, const pq::ViewRegistry& views,
                                   pq::MdiDocTemplate::DocumentFactory images) {
    if (!images)
        images = [] { return std::make_unique<CDatDoc>(); };
    for (const ViewKind& viewKind : AllViewKinds()) {
        const FrameKind& placed = viewKind.frame;
        const FrameKind* kind =
            placed.placement == FrameKind::Placement::Script ? &placed : nullptr;
        const bool script = !viewKind.docTemplate.image;
        const int index = int(templates_.size());
        // The frames of a sequence's events keep their placement in the sequence.
        const QSize sequenceFrame = placed.placement == FrameKind::Placement::Sequence
                                        ? QSize(placed.width, placed.height)
                                        : QSize();
        pq::MdiDocTemplate::FrameFactory frames =
            [this, kind, script, index,
             sequenceFrame](platform::Document& document) -> pq::MdiChildFrame* {
            pq::MdiChildFrame* frame = nullptr;
            if (!script) {
                auto* image = dynamic_cast<CDatDoc*>(&document);
                if (!image)
                    return nullptr;
                frame = new pq::MdiChildFrame; // owned by the area once the template adds it
                frame->canClose = [image, frame] {
                    return MayCloseImageWindow(*image,
                                               static_cast<const pq::MdiChildFrame*>(frame));
                };
            } else {
                auto* doc = dynamic_cast<CVLDoc*>(&document);
                if (!doc)
                    return nullptr;
                if (sequenceFrame.isValid()) {
                    if (!doc->m_posCurrentSeq || !mainFrame)
                        return nullptr;
                    frame =
                        new SequenceFrame(*doc, *doc->m_posCurrentSeq, sequenceFrame, *mainFrame);
                    frame->canClose = [doc, frame] {
                        return MayCloseScriptWindow(*doc,
                                                    static_cast<const pq::MdiChildFrame*>(frame));
                    };
                } else if (kind) {
                    auto* remember = new CMDIChildRememberWnd(*doc, *kind, closingScript_);
                    remember->closeScript = [this](CVLDoc& d) {
                        if (closeScript)
                            closeScript(d);
                        else
                            d.CloseAllFrames();
                    };
                    frame = remember;
                } else {
                    frame = new pq::MdiChildFrame;
                    frame->canClose = [doc, frame] {
                        return MayCloseScriptWindow(*doc,
                                                    static_cast<const pq::MdiChildFrame*>(frame));
                    };
                }
            }
            if (frameMade)
                frameMade(*frame, templates_[std::size_t(index)]->Resources(), script);
            return frame;
        };
        auto tmpl = std::make_unique<pq::MdiDocTemplate>(
            area, views, ResourcesOf(viewKind.docTemplate.resources),
            std::string(viewKind.className), std::move(frames));
        if (script)
            tmpl->lastViewClosed = [this](platform::Document& document) {
                if (lastWindowClosed)
                    lastWindowClosed(static_cast<CVLDoc&>(document));
            };
        if (&viewKind == &kImageKind)
            tmpl->SetDocumentFactory(images, "Script", ".dat");
        templates_.push_back(std::move(tmpl));
    }
    scriptFrames_ = std::make_unique<ScriptFrameFactory>(*Get(kSequenceListKind));
}

pq::MdiDocTemplate* VelmoraTemplates::Get(const ViewKind& kind) const {
    const auto kinds = AllViewKinds();
    for (std::size_t i = 0; i < kinds.size() && i < templates_.size(); ++i)
        if (&kinds[i] == &kind)
            return templates_[i].get();
    return nullptr;
}

CDatDoc* VelmoraTemplates::UploadDatFromUnit() {
    const auto kinds = AllViewKinds();
    for (std::size_t i = 0; i < kinds.size() && i < templates_.size(); ++i) {
        if (!kinds[i].docTemplate.registered)
            continue;
        pq::MdiDocTemplate& tmpl = *templates_[i];
        if (!platform::EqualsNoCase(tmpl.FilterExtension(), ".DAT"))
            continue;
        auto* doc = dynamic_cast<CDatDoc*>(tmpl.OpenDocumentFile(""));
        // The retrieval is asked of the document opened here, never of whichever is active.
        if (doc)
            doc->RequestRetrieve();
        return doc;
    }
    return nullptr;
}

pq::MdiChildFrame* ScriptFrameFactory::FrameOf(CVLDoc& doc) const {
    for (platform::View* view : doc.Views()) {
        auto* framed = dynamic_cast<pq::FramedView*>(view);
        if (framed && framed->Frame() && framed->Frame()->docTemplate == &template_)
            return framed->Frame();
    }
    return nullptr;
}

bool ScriptFrameFactory::CreateFrame(CVLDoc& doc) {
    return template_.CreateNewFrame(doc) != nullptr;
}

void ScriptFrameFactory::DestroyFrames(CVLDoc& doc) {
    std::vector<platform::View*> views = doc.Views();
    for (platform::View* view : views) {
        auto* framed = dynamic_cast<pq::FramedView*>(view);
        if (!framed || !framed->Frame())
            continue;
        pq::MdiChildFrame* frame = framed->Frame();
        // Gone for good: no question, no close rule, no callback into the document, and no
        // typing left open to finish once the document is gone.
        pq::DropPendingEdits(*frame);
        frame->canClose = nullptr;
        frame->closed = nullptr;
        doc.RemoveView(view);
        framed->SetFrame(nullptr);
        if (auto* remember = dynamic_cast<CMDIChildRememberWnd*>(frame))
            remember->Detach();
        // A frame that is still hidden or deleted later gets state and size changes after its
        // script (and a sequence frame's sequence) is gone: its placement is no longer kept.
        if (auto* placed = dynamic_cast<pq::PlacementFrame*>(frame)) {
            placed->savePlacement = nullptr;
            placed->storedPlacement = nullptr;
        }
        if (!frame->isVisible()) {
            // Never shown (a file that did not open): nothing of it runs, it goes now.
            delete frame;
            continue;
        }
        // The frame may be the one whose close is running (the sequence list closing its
        // script): it goes once that has returned.
        frame->hide();
        frame->deleteLater();
    }
}

void ScriptFrameFactory::InitialUpdateFrame(CVLDoc& doc, bool visible) {
    if (pq::MdiChildFrame* frame = FrameOf(doc))
        template_.InitialUpdateFrame(*frame, visible);
}
