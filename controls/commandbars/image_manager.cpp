/*
 * Builds and caches toolbar icon pictures per command id and logical width: a normal picture given
 * outright, cut from a strip or rendered by a source callback (toolbar art, else a theme icon),
 * with hot and disabled pictures, and faded, shadow and disabled forms derived on first request.
 * Every stored picture is ARGB32 and keeps its device pixel ratio, so it is drawn at its logical
 * size. GetImage answers, in turn, a fresh render from the id's source at the asked width and
 * density, the stored picture of that exact width, or the nearest width scaled and cached under
 * the asked one. One manager per process sits in a static slot behind the global getter and
 * setter.
 */
#include "controls/commandbars/image_manager.h"

#include "controls/commandbars/draw_utils.h"
#include "controls/commandbars/process_slot.h"
#include "controls/commandbars/toolbar_art.h"

#include <QGuiApplication>
#include <QIcon>
#include <QPainter>
#include <QPixmap>
#include <cmath>
#include <cstdlib>

namespace gvpimage {

// Any other format is converted; callers that change pixels copy the result before writing.
QImage ToArgb(const QImage& image) {
    QImage out = image.format() == QImage::Format_ARGB32
                     ? image
                     : image.convertToFormat(QImage::Format_ARGB32);
    // A picture rendered for a high-density screen keeps its ratio through every derived form,
    // so that it is drawn at its logical size.
    out.setDevicePixelRatio(image.devicePixelRatio());
    return out;
}

namespace {

// Applies `f` to every pixel that counts: all of them with alpha, the opaque ones without.
template <typename F> QImage PerPixel(const QImage& normal, bool alpha, F f) {
    QImage out = ToArgb(normal).copy();
    out.setDevicePixelRatio(normal.devicePixelRatio());
    for (int y = 0; y < out.height(); ++y) {
        auto* line = reinterpret_cast<QRgb*>(out.scanLine(y));
        for (int x = 0; x < out.width(); ++x) {
            const QRgb p = line[x];
            // Without alpha only fully opaque pixels change; the transparent holes a mask colour
            // made stay untouched.
            if (!alpha && qAlpha(p) != 255)
                continue;
            line[x] = f(p);
        }
    }
    return out;
}

} // namespace

QImage MakeFaded(const QImage& normal, bool alpha, bool lowColor) {
    // A low-colour picture without alpha is not faded at all, only copied.
    if (!alpha && lowColor)
        return ToArgb(normal).copy();
    // Blends each channel 30% towards white: 0 becomes 76, 128 becomes 166, 255 stays 255.
    auto fade = [](int c) { return static_cast<int>(c * 0.7 + 76.5); };
    return PerPixel(normal, alpha, [&](QRgb p) {
        return qRgba(fade(qRed(p)), fade(qGreen(p)), fade(qBlue(p)), qAlpha(p));
    });
}

QImage MakeShadow(const QImage& normal, bool alpha, COLORREF shadowColor) {
    // The shadow is the given colour darkened to three quarters, e.g. 128 becomes 96; each counted
    // pixel takes that colour and keeps its own alpha.
    const int r = static_cast<int>(gvpcolor::GetR(shadowColor) * 0.75);
    const int g = static_cast<int>(gvpcolor::GetG(shadowColor) * 0.75);
    const int b = static_cast<int>(gvpcolor::GetB(shadowColor) * 0.75);
    return PerPixel(normal, alpha, [&](QRgb p) { return qRgba(r, g, b, qAlpha(p)); });
}

QImage MakeDisabled(const QImage& normal, bool alpha) {
    return PerPixel(normal, alpha, [](QRgb p) {
        // Weights in thousandths keep white exactly white.
        const double lum = (299.0 * qRed(p) + 587.0 * qGreen(p) + 114.0 * qBlue(p)) / 1000.0;
        // The square root lifts dark greys: a luminance of 64 gives 127, while 0 stays 0 and 255
        // stays 255.
        const int g = static_cast<int>(255.0 * std::sqrt(lum / 255.0));
        return qRgba(g, g, g, qAlpha(p));
    });
}

QImage Silhouette(const QImage& image, const QColor& color) {
    QImage out = ToArgb(image).copy();
    out.setDevicePixelRatio(image.devicePixelRatio());
    // Only the colour's RGB is kept; each pixel with any alpha takes it with that pixel's alpha,
    // and a fully transparent pixel becomes 0.
    const QRgb c = color.rgb() & 0x00FFFFFFu;
    for (int y = 0; y < out.height(); ++y) {
        auto* line = reinterpret_cast<QRgb*>(out.scanLine(y));
        for (int x = 0; x < out.width(); ++x)
            line[x] = qAlpha(line[x]) ? (c | (static_cast<QRgb>(qAlpha(line[x])) << 24)) : 0u;
    }
    return out;
}

QImage MaskToAlpha(const QImage& bitmap, COLORREF maskColor) {
    QImage out = ToArgb(bitmap);
    const QRgb mask =
        qRgb(gvpcolor::GetR(maskColor), gvpcolor::GetG(maskColor), gvpcolor::GetB(maskColor));
    for (int y = 0; y < out.height(); ++y) {
        auto* line = reinterpret_cast<QRgb*>(out.scanLine(y));
        for (int x = 0; x < out.width(); ++x)
            line[x] = (line[x] | 0xFF000000u) == mask ? 0u : (line[x] | 0xFF000000u);
    }
    return out;
}

} // namespace gvpimage

namespace {

int LogicalHeight(const QImage& image) {
    // A 32-pixel-high picture at ratio 2 is 16 logical pixels high.
    return qRound(image.height() / image.devicePixelRatio());
}

} // namespace

CGVPImageManagerIcon::CGVPImageManagerIcon(unsigned id, int width) : m_id(id), m_width(width) {}

const QImage& CGVPImageManagerIcon::GetHotIcon() const {
    // Without a hot picture the normal one serves.
    return m_hot.isNull() ? m_normal : m_hot;
}

const QImage& CGVPImageManagerIcon::GetDisabledIcon() {
    if (!m_disabled.isNull())
        return m_disabled;
    // A disabled picture given outright wins; otherwise one is derived once and cached, and a null
    // normal picture gives a null answer.
    if (m_derivedDisabled.isNull() && !m_normal.isNull())
        m_derivedDisabled = gvpimage::MakeDisabled(m_normal, m_alpha);
    return m_derivedDisabled;
}

const QImage& CGVPImageManagerIcon::GetFadedIcon() {
    if (m_faded.isNull() && !m_normal.isNull())
        m_faded = gvpimage::MakeFaded(m_normal, m_alpha, IsLowColor());
    return m_faded;
}

const QImage& CGVPImageManagerIcon::GetShadowIcon() {
    // Derived once from the system colour table's colour and cached until the next Refresh or
    // normal picture.
    if (m_shadow.isNull() && !m_normal.isNull())
        m_shadow = gvpimage::MakeShadow(m_normal, m_alpha, GetSystemColorTable().GetColor(31));
    return m_shadow;
}

void CGVPImageManagerIcon::SetNormalIcon(const QImage& icon) {
    m_normal = gvpimage::ToArgb(icon);
    // A new normal picture drops every other one, the given hot and disabled pictures too, so
    // those must be set after it.
    m_faded = m_shadow = m_hot = m_disabled = m_derivedDisabled = QImage();
    m_height = LogicalHeight(m_normal);
    m_scaled = false;
}

void CGVPImageManagerIcon::SetHotIcon(const QImage& icon) {
    m_hot = gvpimage::ToArgb(icon);
}

void CGVPImageManagerIcon::SetDisabledIcon(const QImage& icon) {
    m_disabled = gvpimage::ToArgb(icon);
    // Drops the derived form so that GetDisabledIcon answers the given picture.
    m_derivedDisabled = QImage();
}

void CGVPImageManagerIcon::Refresh() {
    // After this the hot picture falls back to the normal one and the disabled one is derived
    // again.
    m_faded = m_shadow = m_hot = m_disabled = m_derivedDisabled = QImage();
}

std::unique_ptr<CGVPImageManagerIcon> CGVPImageManagerIcon::Scale(int width) const {
    if (m_normal.isNull() || m_width <= 0 || width <= 0)
        return nullptr;
    // The height keeps the picture's proportion: 20 wide and 16 high scaled to 10 gives 8.
    const int height = CGVPImageManager::MulDiv(m_height, width, m_width);
    auto resample = [&](const QImage& image) {
        if (image.isNull())
            return QImage();
        const qreal ratio = image.devicePixelRatio();
        // The logical size is turned into device pixels at the picture's own ratio, with a height
        // of at least 1.
        QImage out = image.scaled(gvpart::DevicePixels(QSize(width, std::max(height, 1)), ratio),
                                  Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
        out.setDevicePixelRatio(ratio);
        return out;
    };
    auto icon = std::make_unique<CGVPImageManagerIcon>(m_id, width);
    icon->SetNormalIcon(resample(m_normal));
    if (!m_disabled.isNull())
        icon->SetDisabledIcon(resample(m_disabled));
    if (!m_hot.isNull())
        icon->SetHotIcon(resample(m_hot));
    // Set after SetNormalIcon, which recomputes the height from the picture and clears the scaled
    // flag.
    icon->m_height = height;
    icon->m_alpha = m_alpha;
    icon->m_scaled = true;
    return icon;
}

CGVPImageManager::CGVPImageManager() = default;
CGVPImageManager::~CGVPImageManager() {
    RemoveAll();
}

// Rounds half away from zero: 16*24/16 is 24, 5*1/2 is 3 and -5*1/2 is -3; a zero denominator
// answers -1.
int CGVPImageManager::MulDiv(int number, int numerator, int denominator) {
    if (denominator == 0)
        return -1;
    long long p = static_cast<long long>(number) * numerator;
    long long d = denominator;
    if (d < 0) {
        p = -p;
        d = -d;
    }
    const long long q = (std::llabs(p) + d / 2) / d;
    return static_cast<int>(p < 0 ? -q : q);
}

bool CGVPImageManager::SetIcon(const QImage& icon, unsigned id, QSize size, int kind, bool alpha) {
    if (icon.isNull())
        return false;
    // Sizes are logical; a picture with a device pixel ratio keeps its density.
    const qreal ratio = icon.devicePixelRatio();
    // An empty size takes the picture's own logical size.
    if (size.isEmpty())
        size = icon.deviceIndependentSize().toSize();
    if (size.isEmpty())
        return false;
    QImage picture = icon;
    // A picture with neither alpha nor an alpha channel gets transparency from the mask colour.
    if (!alpha && !picture.hasAlphaChannel())
        picture = gvpimage::MaskToAlpha(picture, kMaskColor);
    // The picture is resampled only when its device pixels differ from the asked logical size at
    // its ratio.
    if (picture.size() != gvpart::DevicePixels(size, ratio)) {
        picture = picture.scaled(gvpart::DevicePixels(size, ratio), Qt::IgnoreAspectRatio,
                                 Qt::SmoothTransformation);
        picture.setDevicePixelRatio(ratio);
    }

    auto found = m_sets.find(id);
    if (found == m_sets.end()) {
        // Only a normal picture may open a new id; a hot or disabled one needs an existing set.
        if (kind != Normal)
            return false;
        found = m_sets.emplace(id, IconSet{}).first;
    }
    // Slots are keyed by logical width, so a hot or disabled picture of a new width makes a slot
    // without a normal picture.
    auto& slot = found->second.icons[size.width()];
    if (!slot)
        slot = std::make_unique<CGVPImageManagerIcon>(id, size.width());
    switch (kind) {
    case Normal:
        // A picture given outright replaces what a source rendered.
        found->second.source = nullptr;
        found->second.rendered.clear();
        slot->SetNormalIcon(picture);
        slot->SetAlpha(alpha);
        break;
    case Disabled:
        slot->SetDisabledIcon(picture);
        break;
    case Hot:
        slot->SetHotIcon(picture);
        break;
    default:
        return false;
    }
    return true;
}

bool CGVPImageManager::SetIcons(const QImage& bitmap, const unsigned* ids, int count, QSize size,
                                int kind, bool alpha) {
    if (bitmap.isNull() || size.isEmpty())
        return false;
    // The mask is applied to the whole strip once; each cut piece then has an alpha channel and
    // SetIcon does not mask it again.
    const QImage strip = alpha ? bitmap.convertToFormat(QImage::Format_ARGB32)
                               : gvpimage::MaskToAlpha(bitmap, kMaskColor);
    int image = 0;
    for (int i = 0; i < count; ++i) {
        // A zero id takes no image in the strip: ids {10, 0, 11} take the pieces at x 0 and x
        // width.
        if (ids[i] == 0)
            continue;
        const int x = image * size.width();
        // A strip too short ends the call with false, keeping the icons already set.
        if (x + size.width() > strip.width() || size.height() > strip.height())
            return false;
        SetIcon(strip.copy(x, 0, size.width(), size.height()), ids[i], size, kind, alpha);
        ++image;
    }
    return true;
}

bool CGVPImageManager::SetIcons(const QString& resource, const unsigned* ids, int count, QSize size,
                                int kind) {
    const QImage bitmap(resource);
    if (bitmap.isNull())
        return false;
    // Whether the file has an alpha channel decides the masking.
    return SetIcons(bitmap, ids, count, size, kind, bitmap.hasAlphaChannel());
}

namespace {

qreal RatioOrApplications(qreal ratio) {
    // A ratio of zero or below means the application's, or 1.0 without a GUI application.
    if (ratio > 0)
        return ratio;
    return qGuiApp ? qGuiApp->devicePixelRatio() : 1.0;
}

// A theme icon rendered at the size and density asked; a theme may answer a smaller picture
// than asked: it is centred, placed pixel for pixel without resampling.
QImage RenderThemeIcon(const QIcon& icon, QSize size, qreal ratio) {
    const QPixmap pixmap = icon.pixmap(size, ratio);
    if (pixmap.isNull())
        return {};
    QImage picture(gvpart::DevicePixels(size, ratio), QImage::Format_ARGB32);
    picture.fill(Qt::transparent);
    {
        QImage rendered = pixmap.toImage();
        // The ratio is reset to 1 so that painting places device pixels one to one; a larger
        // answer is cropped by boundedTo.
        rendered.setDevicePixelRatio(1);
        const QSize pixels = rendered.size().boundedTo(picture.size());
        QPainter p(&picture);
        // A 24-pixel answer on a 32-pixel canvas lands at offset 4.
        p.drawImage(QPoint((picture.width() - pixels.width()) / 2,
                           (picture.height() - pixels.height()) / 2),
                    rendered, QRect(QPoint(0, 0), pixels));
    }
    picture.setDevicePixelRatio(ratio);
    return picture;
}

} // namespace

bool CGVPImageManager::SetIconSource(unsigned id, IconSource source, QSize size, qreal ratio) {
    if (!source || size.isEmpty())
        return false;
    ratio = RatioOrApplications(ratio);
    const QImage picture = source(size, ratio);
    // SetIcon for a normal picture clears the set's source, so the source is stored only after it
    // succeeds.
    if (picture.isNull() || !SetIcon(picture, id, size, Normal, true))
        return false;
    // SetIcon has created this set, so the lookup finds it.
    IconSet& set = m_sets[id];
    set.source = std::move(source);
    set.sourceSize = size;
    set.sourceRatio = ratio;
    return true;
}

bool CGVPImageManager::SetIconsFromTheme(const std::vector<unsigned>& ids,
                                         const std::vector<QString>& names, QSize size,
                                         qreal ratio) {
    if (size.isEmpty())
        return false;
    // Pairs stop at the shorter vector; names without a theme icon are skipped and the call still
    // answers true.
    for (std::size_t i = 0; i < ids.size() && i < names.size(); ++i) {
        if (ids[i] == 0 || names[i].isEmpty())
            continue;
        const QIcon icon = QIcon::fromTheme(names[i]);
        if (icon.isNull())
            continue;
        SetIconSource(
            ids[i], [icon](QSize logical, qreal r) { return RenderThemeIcon(icon, logical, r); },
            size, ratio);
    }
    return true;
}

bool CGVPImageManager::SetIconsFromArt(const std::vector<unsigned>& ids,
                                       const std::vector<QString>& names, QSize size, qreal ratio) {
    if (size.isEmpty())
        return false;
    std::vector<unsigned> themeIds;
    std::vector<QString> themeNames;
    for (std::size_t i = 0; i < ids.size() && i < names.size(); ++i) {
        if (ids[i] == 0 || names[i].isEmpty())
            continue;
        const QString name = names[i];
        auto art = [name](QSize logical, qreal r) {
            return gvpart::RenderToolbarArt(name, logical, r);
        };
        // Toolbar art comes first; an id without art, or whose art fails, goes on to the theme.
        if (gvpart::HasToolbarArt(name) && SetIconSource(ids[i], std::move(art), size, ratio))
            continue;
        themeIds.push_back(ids[i]);
        themeNames.push_back(name);
    }
    return SetIconsFromTheme(themeIds, themeNames, size, ratio);
}

CGVPImageManagerIcon* CGVPImageManager::GetImage(unsigned id, int width, qreal ratio) {
    auto found = m_sets.find(id);
    if (found == m_sets.end())
        return nullptr;
    IconSet& set = found->second;
    if (set.source && width > 0) {
        // Without a ratio the one the source was set at is used.
        if (ratio <= 0)
            ratio = set.sourceRatio;
        // The width and ratio the source was set at are answered by the picture stored then.
        if (width == set.sourceSize.width() && qFuzzyCompare(ratio, set.sourceRatio)) {
            if (auto base = set.icons.find(width); base != set.icons.end())
                return base->second.get();
        }
        // Renders are keyed by width and ratio in thousandths: ratio 1.25 gives 1250.
        const std::pair<int, int> key(width, qRound(ratio * 1000));
        if (auto done = set.rendered.find(key); done != set.rendered.end())
            return done->second.get();
        const int height = MulDiv(set.sourceSize.height(), width, set.sourceSize.width());
        const QImage picture = set.source(QSize(width, std::max(height, 1)), ratio);
        // A null render falls through to the stored pictures below.
        if (!picture.isNull()) {
            auto icon = std::make_unique<CGVPImageManagerIcon>(id, width);
            icon->SetNormalIcon(picture);
            icon->SetAlpha(true);
            CGVPImageManagerIcon* result = icon.get();
            set.rendered[key] = std::move(icon);
            return result;
        }
    }
    auto& icons = set.icons;
    if (auto exact = icons.find(width); exact != icons.end())
        return exact->second.get();
    CGVPImageManagerIcon* nearest = nullptr;
    int best = 0;
    for (auto& [w, icon] : icons) {
        const int diff = std::abs(w - width);
        // On equal distance the first width met in the map's order is kept.
        if (!nearest || diff < best) {
            nearest = icon.get();
            best = diff;
        }
    }
    // A slot without a normal picture cannot be scaled and is answered as it is.
    if (!nearest || !nearest->HasNormalIcon())
        return nearest;
    auto scaled = nearest->Scale(width);
    if (!scaled)
        return nearest;
    CGVPImageManagerIcon* result = scaled.get();
    // The scaled copy is stored under the asked width, so the next request finds it exactly.
    icons[width] = std::move(scaled);
    return result;
}

void CGVPImageManager::RefreshAll() {
    for (auto& [id, set] : m_sets) {
        // Clears the derived, hot and disabled pictures of every stored and rendered icon alike.
        for (auto& [w, icon] : set.icons)
            icon->Refresh();
        for (auto& [key, icon] : set.rendered)
            icon->Refresh();
    }
}

void CGVPImageManager::RemoveAll() {
    // Every pointer GetImage handed out points into these sets and goes with them.
    m_sets.clear();
}

namespace {
GVPProcessSlot<CGVPImageManager>& ImageManagerHolder() {
    // A function-local static, made on first use.
    static GVPProcessSlot<CGVPImageManager> manager;
    return manager;
}
} // namespace

CGVPImageManager* GetGlobalImageManager() {
    return ImageManagerHolder().get();
}

void SetGlobalImageManager(std::unique_ptr<CGVPImageManager> manager) {
    ImageManagerHolder() = std::move(manager);
}
