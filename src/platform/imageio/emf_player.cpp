// Enhanced metafiles: libemf2svg turns the records into SVG and Qt SVG draws that onto the
// picture. libemf2svg maps the header's bounds onto the size it is given, so the bounds of our
// copy are set to the frame: the picture shows the frame, as the header says it should.
// Also here: what both players share on the Qt side.
#include "platform/imageio/metafiles.h"
#include "platform/imageio/qt_pixels.h"

#include "platform/surface.h"

#include <QByteArray>
#include <QColor>
#include <QCoreApplication>
#include <QGuiApplication>
#include <QImage>
#include <QList>
#include <QPaintDevice>
#include <QPaintEngine>
#include <QPainter>
#include <QPainterPath>
#include <QPainterPathStroker>
#include <QPen>
#include <QPixmap>
#include <QPolygonF>
#include <QRectF>
#include <QRegularExpression>
#include <QString>
#include <QSvgRenderer>
#include <QTransform>

#include <emf2svg.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <memory>
#include <utility>
#include <vector>

namespace sparkwell::metafile {
namespace {

void write32(std::vector<char>& bytes, std::size_t at, std::int32_t value) {
    const auto bits = static_cast<std::uint32_t>(value);
    for (int i = 0; i < 4; ++i) bytes[at + static_cast<std::size_t>(i)] = static_cast<char>((bits >> (8 * i)) & 0xFF);
}

std::int32_t roundedCoordinate(double value) {
    return static_cast<std::int32_t>(std::lround(std::clamp(value, -2e9, 2e9)));
}

struct FreeDeleter {
    void operator()(char* text) const { std::free(text); }
};

// Qt SVG draws through this engine, which passes everything to a painter on the picture and
// draws shapes with drawPathWithin, so a shape far past the picture neither vanishes nor holds
// the rasteriser for minutes.
class BoundedEngine : public QPaintEngine {
public:
    explicit BoundedEngine(QPainter& target) : QPaintEngine(AllFeatures), target_(target) {}

    bool begin(QPaintDevice*) override { return true; }
    bool end() override { return true; }
    Type type() const override { return User; }

    void updateState(const QPaintEngineState& changed) override {
        const DirtyFlags dirty = changed.state();
        if (dirty & DirtyTransform) target_.setTransform(changed.transform());
        if (dirty & DirtyPen) target_.setPen(changed.pen());
        if (dirty & DirtyBrush) target_.setBrush(changed.brush());
        if (dirty & DirtyBrushOrigin) target_.setBrushOrigin(changed.brushOrigin());
        if (dirty & DirtyBackground) target_.setBackground(changed.backgroundBrush());
        if (dirty & DirtyBackgroundMode) target_.setBackgroundMode(changed.backgroundMode());
        if (dirty & DirtyFont) target_.setFont(changed.font());
        if (dirty & DirtyCompositionMode) target_.setCompositionMode(changed.compositionMode());
        if (dirty & DirtyOpacity) target_.setOpacity(changed.opacity());
        if (dirty & DirtyClipPath) target_.setClipPath(changed.clipPath(), changed.clipOperation());
        if (dirty & DirtyClipRegion) target_.setClipRegion(changed.clipRegion(), changed.clipOperation());
        if (dirty & DirtyClipEnabled) target_.setClipping(changed.isClipEnabled());
        if (dirty & DirtyHints) {
            smooth_ = changed.renderHints().testFlag(QPainter::Antialiasing);
            target_.setRenderHints(changed.renderHints());
        }
    }

    void drawPath(const QPainterPath& path) override { drawPathWithin(target_, path, smooth_); }
    void drawPolygon(const QPointF* points, int count, PolygonDrawMode mode) override {
        QPainterPath path;
        path.setFillRule(mode == WindingMode ? Qt::WindingFill : Qt::OddEvenFill);
        path.addPolygon(QPolygonF(QList<QPointF>(points, points + std::max(count, 0))));
        if (mode == PolylineMode) {
            const QBrush brush = target_.brush();
            target_.setBrush(Qt::NoBrush);
            drawPathWithin(target_, path, smooth_);
            target_.setBrush(brush);
            return;
        }
        path.closeSubpath();
        drawPathWithin(target_, path, smooth_);
    }
    void drawPixmap(const QRectF& target, const QPixmap& pixmap, const QRectF& source) override {
        target_.drawPixmap(target, pixmap, source);
    }
    void drawImage(const QRectF& target, const QImage& image, const QRectF& source,
                   Qt::ImageConversionFlags flags) override {
        target_.drawImage(target, image, source, flags);
    }
    void drawTextItem(const QPointF& point, const QTextItem& text) override { target_.drawTextItem(point, text); }

private:
    QPainter& target_;
    bool smooth_ = false;
};

// The picture, seen through the engine above.
class BoundedDevice : public QPaintDevice {
public:
    explicit BoundedDevice(QImage& image) : image_(image), painter_(&image), engine_(painter_) {}
    ~BoundedDevice() override { painter_.end(); }
    QPaintEngine* paintEngine() const override { return &engine_; }

protected:
    int metric(PaintDeviceMetric metric) const override {
        switch (metric) {
            case PdmWidth: return image_.width();
            case PdmHeight: return image_.height();
            case PdmWidthMM: return image_.widthMM();
            case PdmHeightMM: return image_.heightMM();
            case PdmNumColors: return 0;
            case PdmDepth: return image_.depth();
            case PdmDpiX:
            case PdmPhysicalDpiX: return image_.logicalDpiX();
            case PdmDpiY:
            case PdmPhysicalDpiY: return image_.logicalDpiY();
            case PdmDevicePixelRatio: return 1;
            case PdmDevicePixelRatioScaled: return static_cast<int>(devicePixelRatioFScale());
            default: return 0;
        }
    }

private:
    QImage& image_;
    QPainter painter_;
    mutable BoundedEngine engine_;
};

}  // namespace

bool fontsUsable() {
    if (qobject_cast<QGuiApplication*>(QCoreApplication::instance()) != nullptr) return true;
    if (QCoreApplication::instance() != nullptr) return false;
    // Made once and kept: the process that needs it ends soon after.
    static int argc = 1;
    static char name[] = "sparkwell";
    static char* argv[] = {name, nullptr};
    qputenv("QT_QPA_PLATFORM", "offscreen");
    static QGuiApplication* application = new QGuiApplication(argc, argv);
    return application != nullptr;
}

void drawPathWithin(QPainter& painter, const QPainterPath& path, bool smooth) {
    // How far past the picture a shape may reach and still be drawn as it is, in pixels.
    constexpr double kReach = 16384;
    const QPaintDevice* device = painter.device();
    const QRectF reach = QRectF(0, 0, device->width(), device->height()).adjusted(-kReach, -kReach, kReach, kReach);
    const QTransform transform = painter.transform();
    const QPen pen = painter.pen();
    const double penWidth = pen.style() == Qt::NoPen ? 0 : std::max(pen.widthF(), 1.0);
    const QRectF bounds = transform.mapRect(path.controlPointRect().adjusted(-penWidth, -penWidth, penWidth, penWidth));
    painter.setRenderHint(QPainter::Antialiasing, smooth);
    if (reach.contains(bounds)) {
        painter.drawPath(path);
        return;
    }
    // The fill and the outline, each as a shape in the picture's pixels cut to the reach.
    QPainterPath within;
    within.addRect(reach);
    const QBrush brush = painter.brush();
    painter.save();
    painter.resetTransform();
    painter.setPen(Qt::NoPen);
    if (brush.style() != Qt::NoBrush) painter.fillPath(transform.map(path).intersected(within), brush);
    if (pen.style() != Qt::NoPen) {
        // A cosmetic pen's width is in the picture's pixels, any other's in the path's units.
        QPainterPathStroker stroker(pen);
        QPainterPath outline;
        if (pen.isCosmetic()) {
            stroker.setWidth(std::max(pen.widthF(), 1.0));
            outline = stroker.createStroke(transform.map(path));
        } else {
            outline = transform.map(stroker.createStroke(path));
        }
        painter.fillPath(outline.intersected(within), pen.brush());
    }
    painter.restore();
}

Image imageOf(const QImage& drawn) {
    const QImage rgb = drawn.convertToFormat(QImage::Format_RGB32);
    if (rgb.isNull()) throw Unreadable("playing it needs more memory than it may have");
    return imageFromQt32(rgb);
}

Image playEmf(Bytes file, const Layout& layout, const SizeChoice& choose) {
    int width = 0;
    int height = 0;
    choose(layout.width, layout.height, width, height);

    // libemf2svg takes the bytes to change them; it gets a copy whose bounds are the frame.
    std::vector<char> copy(file.begin(), file.end());
    write32(copy, 8, roundedCoordinate(layout.frameLeft));
    write32(copy, 12, roundedCoordinate(layout.frameTop));
    write32(copy, 16, roundedCoordinate(layout.frameRight));
    write32(copy, 20, roundedCoordinate(layout.frameBottom));
    // The description is of no use to a picture, and libemf2svg reads it as far as it says and
    // on to a terminating zero wherever that is: it is taken out.
    write32(copy, 60, 0);
    write32(copy, 64, 0);
    // libemf2svg divides by the reference device's size in pixels and millimetres; a header
    // without them gets a device of 96 dots per inch, the one the frame was measured with.
    if (!layout.deviceKnown) {
        const std::pair<std::size_t, std::int32_t> sizes[] = {{72, 960}, {76, 960}, {80, 254}, {84, 254}};
        for (const auto& [at, value] : sizes) write32(copy, at, value);
    }

    char noNamespace[] = "";
    generatorOptions options{};
    options.nameSpace = noNamespace;
    options.verbose = false;
    // Files with EMF+ records carry plain records for the same drawing, which are played.
    options.emfplus = false;
    options.svgDelimiter = true;
    options.imgWidth = width;
    options.imgHeight = height;
    char* svg = nullptr;
    std::size_t svgLength = 0;
    const int converted = emf2svg(copy.data(), copy.size(), &svg, &svgLength, &options);
    const std::unique_ptr<char, FreeDeleter> owned(svg);
    if (converted == 0 || svg == nullptr || svgLength == 0) throw Unreadable("its records could not be played");

    const QByteArray document(svg, static_cast<qsizetype>(svgLength));
    // Coordinates that are not numbers (NaNs in a transform of the file, a division by zero)
    // cannot be drawn; they are looked for in the attributes, not in the text.
    static const QRegularExpression notANumber(QStringLiteral("=\\s*\"[^\"]*(?<![A-Za-z])-?(nan|inf)(?![A-Za-z])"),
                                               QRegularExpression::CaseInsensitiveOption);
    if (notANumber.match(QString::fromUtf8(document)).hasMatch()) {
        throw Unreadable("its records give coordinates that are not numbers");
    }
    if (document.contains("<text") && !fontsUsable()) throw Unreadable("its text needs fonts this program cannot reach");
    QSvgRenderer renderer(document);
    if (!renderer.isValid()) throw Unreadable("its records could not be played");

    QImage drawn(width, height, QImage::Format_RGB32);
    if (drawn.isNull()) throw Unreadable("playing it needs more memory than it may have");
    drawn.fill(QColor::fromRgb(kDefaultBackColor | 0xFF000000u));
    {
        BoundedDevice device(drawn);
        QPainter painter(&device);
        renderer.render(&painter, QRectF(0, 0, width, height));
    }
    return imageOf(drawn);
}

}  // namespace sparkwell::metafile
