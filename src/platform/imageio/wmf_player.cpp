// Windows metafiles played by libwmf, which reads the records and keeps the drawing state; what
// it asks to draw is drawn here with QPainter onto the picture. libwmf's own raster device leaves
// ellipses unfilled and its vector devices round colours to named ones, so it gets ours.
//
// The Qt headers come first: libwmf's headers define U8 and U16 as macros, which would break
// any Qt header read after them.
#include <QColor>
#include <QFont>
#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <QPen>
#include <QPolygonF>
#include <QString>
#include <QTransform>

#include "platform/imageio/metafiles.h"

#include "platform/surface.h"

#include <libwmf/api.h>
#include <libwmf/defs.h>
#include <libwmf/ipa.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <vector>

namespace sparkwell::metafile {
namespace {

// The mapping modes whose scale follows the window and viewport extents.
constexpr unsigned kMapIsotropic = 7;
constexpr unsigned kMapAnisotropic = 8;
constexpr double kPi = 3.14159265358979323846;

// The picture being drawn and how libwmf's device coordinates reach it.
struct Canvas {
    QImage image;
    QPainter painter;
    const Layout* layout = nullptr;
    // What a plain metafile without a window draws, from the origin, in device units.
    double contentWidth = 0;
    double contentHeight = 0;
    // The clip libwmf asks for, in device units; empty: none.
    std::vector<QRectF> clip;
};

Canvas& canvasOf(wmfAPI* api) { return *static_cast<Canvas*>(api->device_data); }

QColor colourOf(const wmfRGB& rgb) { return QColor(rgb.r, rgb.g, rgb.b); }

// libwmf's scale from logical units to device units, signed as its own mapping signs it.
double signedScale(double scale, int windowExtent, unsigned mapMode) {
    if (mapMode == kMapIsotropic || mapMode == kMapAnisotropic) return scale;
    return windowExtent < 0 ? -scale : scale;
}

// The picture shows the metafile's frame: under a scaling mapping mode its window, as when a
// metafile is played into a rectangle; otherwise a placeable file's bounding box, a plain
// file's window, or what a plain file without a window draws, from the origin. The frame is
// taken from the drawing state at each call, so a window set anew moves the picture with it.
bool frameOf(Canvas& canvas, const wmfDC& dc, QRectF& frame) {
    const Layout& layout = *canvas.layout;
    const double scaleX = signedScale(dc.pixel_width, dc.Window.width, dc.map_mode);
    const double scaleY = signedScale(dc.pixel_height, dc.Window.height, dc.map_mode);
    const bool scaling = dc.map_mode == kMapIsotropic || dc.map_mode == kMapAnisotropic;
    if (!scaling && layout.kind == Kind::kPlaceableWmf) {
        frame = QRectF(QPointF((layout.left - dc.Window.Ox) * scaleX, (layout.top - dc.Window.Oy) * scaleY),
                       QPointF((layout.right - dc.Window.Ox) * scaleX, (layout.bottom - dc.Window.Oy) * scaleY));
    } else if (scaling || layout.width > 0) {
        frame = QRectF(0, 0, dc.Window.width * scaleX, dc.Window.height * scaleY);
    } else {
        frame = QRectF(0, 0, canvas.contentWidth, canvas.contentHeight);
    }
    return std::isfinite(frame.width()) && std::isfinite(frame.height()) && std::isfinite(frame.left()) &&
           std::isfinite(frame.top()) && frame.width() != 0 && frame.height() != 0;
}

// Readies the painter for one call: the frame mapped onto the picture, the clip, no pen or brush.
bool begin(wmfAPI* api, const wmfDC* dc) {
    Canvas& canvas = canvasOf(api);
    QRectF frame;
    if (dc == nullptr || dc->pen == nullptr || dc->brush == nullptr || !frameOf(canvas, *dc, frame)) return false;
    const double scaleX = canvas.image.width() / frame.width();
    const double scaleY = canvas.image.height() / frame.height();
    QPainter& p = canvas.painter;
    p.setTransform(QTransform(scaleX, 0, 0, scaleY, -frame.left() * scaleX, -frame.top() * scaleY));
    if (canvas.clip.empty()) {
        p.setClipping(false);
    } else {
        QPainterPath clip;
        for (const QRectF& rect : canvas.clip) clip.addRect(rect);
        p.setClipPath(clip);
    }
    p.setPen(Qt::NoPen);
    p.setBrush(Qt::NoBrush);
    p.setBackgroundMode(Qt::TransparentMode);
    return true;
}

// The device pen: GDI draws a pen thinner than a pixel one pixel wide.
void usePen(wmfAPI* api, const wmfDC& dc) {
    QPainter& p = canvasOf(api).painter;
    const wmfPen& pen = *dc.pen;
    const unsigned style = pen.lopnStyle & PS_STYLE_MASK;
    if (style == PS_NULL) {
        p.setPen(Qt::NoPen);
        return;
    }
    QPen qpen(colourOf(pen.lopnColor));
    const double width = (std::fabs(pen.width) + std::fabs(pen.height)) / 2;
    const double pixel = 1 / std::max(std::fabs(p.transform().m11()), std::fabs(p.transform().m22()));
    if (!std::isfinite(width) || width < pixel) {
        qpen.setCosmetic(true);
        qpen.setWidth(1);
    } else {
        qpen.setWidthF(width);
    }
    switch (style) {
        case PS_DASH: qpen.setStyle(Qt::DashLine); break;
        case PS_DOT:
        case PS_ALTERNATE: qpen.setStyle(Qt::DotLine); break;
        case PS_DASHDOT: qpen.setStyle(Qt::DashDotLine); break;
        case PS_DASHDOTDOT: qpen.setStyle(Qt::DashDotDotLine); break;
        default: qpen.setStyle(Qt::SolidLine); break;
    }
    switch (pen.lopnStyle & PS_ENDCAP_MASK) {
        case PS_ENDCAP_SQUARE: qpen.setCapStyle(Qt::SquareCap); break;
        case PS_ENDCAP_FLAT: qpen.setCapStyle(Qt::FlatCap); break;
        default: qpen.setCapStyle(Qt::RoundCap); break;
    }
    switch (pen.lopnStyle & PS_JOIN_MASK) {
        case PS_JOIN_BEVEL: qpen.setJoinStyle(Qt::BevelJoin); break;
        case PS_JOIN_MITER: qpen.setJoinStyle(Qt::MiterJoin); break;
        default: qpen.setJoinStyle(Qt::RoundJoin); break;
    }
    p.setPen(qpen);
}

// A pattern brush's bitmap as an image, or a null image when it has none.
QImage bitmapImage(wmfAPI* api, wmfBMP bitmap, unsigned left, unsigned bottom, unsigned width, unsigned height);

// The device brush: solid, hatched (over the back colour when the mode is opaque) or a pattern.
void useBrush(wmfAPI* api, const wmfDC& dc) {
    QPainter& p = canvasOf(api).painter;
    const wmfBrush& brush = *dc.brush;
    switch (brush.lbStyle) {
        case BS_NULL: p.setBrush(Qt::NoBrush); return;
        case BS_HATCHED: {
            static constexpr Qt::BrushStyle kHatches[] = {Qt::HorPattern,   Qt::VerPattern,   Qt::FDiagPattern,
                                                          Qt::BDiagPattern, Qt::CrossPattern, Qt::DiagCrossPattern};
            const Qt::BrushStyle hatch = brush.lbHatch < 6 ? kHatches[brush.lbHatch] : Qt::SolidPattern;
            QBrush qbrush(colourOf(brush.lbColor), hatch);
            // Hatches are in device pixels, as GDI draws them.
            qbrush.setTransform(p.transform().inverted());
            p.setBrush(qbrush);
            p.setBackgroundMode(dc.bgmode == OPAQUE ? Qt::OpaqueMode : Qt::TransparentMode);
            p.setBackground(colourOf(dc.bgcolor));
            return;
        }
        case BS_DIBPATTERN:
        case BS_DIBPATTERNPT:
        case BS_PATTERN:
        case BS_DIBPATTERN8X8: {
            const QImage pattern = bitmapImage(api, brush.bmp, 0, 0, brush.bmp.width, brush.bmp.height);
            if (!pattern.isNull()) {
                QBrush qbrush(pattern);
                qbrush.setTransform(p.transform().inverted());
                p.setBrush(qbrush);
                return;
            }
            p.setBrush(colourOf(brush.lbColor));
            return;
        }
        default: p.setBrush(colourOf(brush.lbColor)); return;
    }
}

Qt::FillRule fillRuleOf(const wmfDC& dc) { return dc.polyfillmode == WINDING ? Qt::WindingFill : Qt::OddEvenFill; }

QPointF pointOf(const wmfD_Coord& point) { return QPointF(point.x, point.y); }

// GDI draws without antialiasing; so do we, for crisp edges and exact colours.
void fillAndStroke(wmfAPI* api, const wmfDC& dc, const QPainterPath& path, bool fill) {
    QPainter& p = canvasOf(api).painter;
    if (fill && dc.brush->lbStyle != BS_NULL) {
        useBrush(api, dc);
        p.setPen(Qt::NoPen);
        drawPathWithin(p, path, false);
    }
    if ((dc.pen->lopnStyle & PS_STYLE_MASK) != PS_NULL) {
        usePen(api, dc);
        p.setBrush(Qt::NoBrush);
        drawPathWithin(p, path, false);
    }
}

// Fills box with brush (a colour, or the brush in use), whatever its reach.
void fillBox(QPainter& p, const QRectF& box, const QBrush& brush) {
    QPainterPath path;
    path.addRect(box);
    p.setPen(Qt::NoPen);
    p.setBrush(brush);
    drawPathWithin(p, path, false);
}

// --- the device layer libwmf calls ---

void deviceNothing(wmfAPI*) {}
void userDataNothing(wmfAPI*, wmfUserData_t*) {}
// Flood fills would read back what is drawn; they are rare in metafiles and left out.
void floodNothing(wmfAPI*, wmfFlood_t*) {}

void drawPixel(wmfAPI* api, wmfDrawPixel_t* pixel) {
    if (!begin(api, pixel->dc)) return;
    fillBox(canvasOf(api).painter, QRectF(pointOf(pixel->pt), QSizeF(pixel->pixel_width, pixel->pixel_height)),
            colourOf(pixel->color));
}

enum class ArcKind { kOpen, kPie, kChord, kEllipse };

// The start and end points are relative to the centre; GDI runs from start to end
// anticlockwise as the picture shows it.
void drawArc(wmfAPI* api, wmfDrawArc_t* arc, ArcKind kind) {
    if (!begin(api, arc->dc)) return;
    const QRectF box = QRectF(pointOf(arc->TL), pointOf(arc->BR)).normalized();
    QPainterPath path;
    if (kind == ArcKind::kEllipse) {
        path.addEllipse(box);
    } else {
        const double start = std::atan2(-arc->start.y, arc->start.x) * 180 / kPi;
        double sweep = std::atan2(-arc->end.y, arc->end.x) * 180 / kPi - start;
        while (sweep <= 0) sweep += 360;
        if (kind == ArcKind::kPie) {
            path.moveTo(box.center());
            path.arcTo(box, start, sweep);
            path.closeSubpath();
        } else {
            path.arcMoveTo(box, start);
            path.arcTo(box, start, sweep);
            if (kind == ArcKind::kChord) path.closeSubpath();
        }
    }
    fillAndStroke(api, *arc->dc, path, kind != ArcKind::kOpen);
}

void drawPie(wmfAPI* api, wmfDrawArc_t* arc) { drawArc(api, arc, ArcKind::kPie); }
void drawChord(wmfAPI* api, wmfDrawArc_t* arc) { drawArc(api, arc, ArcKind::kChord); }
void drawOpenArc(wmfAPI* api, wmfDrawArc_t* arc) { drawArc(api, arc, ArcKind::kOpen); }
void drawEllipse(wmfAPI* api, wmfDrawArc_t* arc) { drawArc(api, arc, ArcKind::kEllipse); }

void drawLine(wmfAPI* api, wmfDrawLine_t* line) {
    if (!begin(api, line->dc)) return;
    QPainterPath path(pointOf(line->from));
    path.lineTo(pointOf(line->to));
    fillAndStroke(api, *line->dc, path, false);
}

QPolygonF polygonOf(const wmfD_Coord* points, unsigned count) {
    QPolygonF polygon;
    polygon.reserve(static_cast<qsizetype>(count));
    for (unsigned i = 0; i < count; ++i) polygon << pointOf(points[i]);
    return polygon;
}

void drawPolyline(wmfAPI* api, wmfPolyLine_t* line) {
    if (line->count < 2 || !begin(api, line->dc)) return;
    QPainterPath path;
    path.addPolygon(polygonOf(line->pt, line->count));
    fillAndStroke(api, *line->dc, path, false);
}

void drawPolygon(wmfAPI* api, wmfPolyLine_t* polygon) {
    if (polygon->count < 2 || !begin(api, polygon->dc)) return;
    QPainterPath path;
    path.setFillRule(fillRuleOf(*polygon->dc));
    path.addPolygon(polygonOf(polygon->pt, polygon->count));
    path.closeSubpath();
    fillAndStroke(api, *polygon->dc, path, true);
}

void drawPolyPolygon(wmfAPI* api, wmfPolyPoly_t* polygons) {
    if (!begin(api, polygons->dc)) return;
    QPainterPath path;
    path.setFillRule(fillRuleOf(*polygons->dc));
    for (unsigned i = 0; i < polygons->npoly; ++i) {
        if (polygons->pt[i] == nullptr || polygons->count[i] < 2) continue;
        path.addPolygon(polygonOf(polygons->pt[i], polygons->count[i]));
        path.closeSubpath();
    }
    fillAndStroke(api, *polygons->dc, path, true);
}

void drawRectangle(wmfAPI* api, wmfDrawRectangle_t* rectangle) {
    if (!begin(api, rectangle->dc)) return;
    const QRectF box = QRectF(pointOf(rectangle->TL), pointOf(rectangle->BR)).normalized();
    QPainterPath path;
    if (rectangle->width > 0 && rectangle->height > 0) {
        path.addRoundedRect(box, rectangle->width / 2, rectangle->height / 2);
    } else {
        path.addRect(box);
    }
    fillAndStroke(api, *rectangle->dc, path, true);
}

// Pattern blits: the brush, black, white, or the inverse of what is there.
void drawRop(wmfAPI* api, wmfROP_Draw_t* rop) {
    if (!begin(api, rop->dc)) return;
    QPainter& p = canvasOf(api).painter;
    const QRectF box = QRectF(pointOf(rop->TL), pointOf(rop->BR)).normalized();
    switch (rop->ROP) {
        case BLACKNESS: fillBox(p, box, Qt::black); break;
        case WHITENESS: fillBox(p, box, Qt::white); break;
        case DSTINVERT:
            p.setCompositionMode(QPainter::RasterOp_NotDestination);
            fillBox(p, box, Qt::white);
            p.setCompositionMode(QPainter::CompositionMode_SourceOver);
            break;
        case PATINVERT:
            useBrush(api, *rop->dc);
            p.setCompositionMode(QPainter::RasterOp_SourceXorDestination);
            fillBox(p, box, p.brush());
            p.setCompositionMode(QPainter::CompositionMode_SourceOver);
            break;
        case PATCOPY:
            useBrush(api, *rop->dc);
            fillBox(p, box, p.brush());
            break;
        default: break;
    }
}

QImage bitmapImage(wmfAPI* api, wmfBMP bitmap, unsigned left, unsigned bottom, unsigned width, unsigned height) {
    if (bitmap.data == nullptr || width == 0 || height == 0) return {};
    // Only the part that lies within the bitmap.
    if (left >= bitmap.width || bottom >= bitmap.height) return {};
    width = std::min<unsigned>(width, bitmap.width - left);
    height = std::min<unsigned>(height, bitmap.height - bottom);
    QImage image(static_cast<int>(width), static_cast<int>(height), QImage::Format_RGB32);
    if (image.isNull()) return {};
    for (unsigned y = 0; y < height; ++y) {
        auto* row = reinterpret_cast<QRgb*>(image.scanLine(static_cast<int>(y)));
        // libwmf keeps the rows bottom-up, as the file does, and the part's corner is its lower left.
        const unsigned source = bottom + (height - 1 - y);
        for (unsigned x = 0; x < width; ++x) {
            wmfRGB rgb{};
            wmf_ipa_bmp_color(api, &bitmap, &rgb, left + x, source);
            row[x] = qRgb(rgb.r, rgb.g, rgb.b);
        }
    }
    return image;
}

void drawBitmap(wmfAPI* api, wmfBMP_Draw_t* draw) {
    if (!begin(api, draw->dc)) return;
    const QImage image = bitmapImage(api, draw->bmp, draw->crop.x, draw->crop.y, draw->crop.w, draw->crop.h);
    if (image.isNull()) return;
    const QRectF target(pointOf(draw->pt),
                        QSizeF(image.width() * draw->pixel_width, image.height() * draw->pixel_height));
    canvasOf(api).painter.drawImage(target.normalized(), image);
}

// libwmf's bitmap reader believes the header it is given: one that does not fit its record, or
// announces more pixels than the record holds, would have it read past the record or loop for
// a very long time. Such a bitmap is left unread and is not drawn.
void readBitmap(wmfAPI* api, wmfBMP_Read_t* read) {
    read->bmp.data = nullptr;
    if (read->length < 0 || !bitmapFits(read->buffer, static_cast<std::size_t>(read->length))) return;
    wmf_ipa_bmp_read(api, read);
}
void freeBitmap(wmfAPI* api, wmfBMP* bitmap) {
    if (bitmap->data != nullptr) wmf_ipa_bmp_free(api, bitmap);
}

void drawText(wmfAPI* api, wmfDrawText_t* text) {
    if (text->str == nullptr || !begin(api, text->dc) || !fontsUsable()) return;
    QPainter& p = canvasOf(api).painter;
    const wmfDC& dc = *text->dc;
    QFont font(dc.font != nullptr && dc.font->lfFaceName != nullptr ? QString::fromLatin1(dc.font->lfFaceName)
                                                                     : QString());
    if (!(text->font_height > 0) || !std::isfinite(text->font_height)) return;
    font.setPixelSize(std::max(1, static_cast<int>(std::lround(std::min(text->font_height, 1e5)))));
    if (dc.font != nullptr) {
        font.setItalic(dc.font->lfItalic != 0);
        font.setUnderline(dc.font->lfUnderline != 0);
        font.setStrikeOut(dc.font->lfStrikeOut != 0);
        font.setWeight(dc.font->lfWeight >= 600 ? QFont::Bold : QFont::Normal);
    }
    p.setFont(font);
    p.setPen(colourOf(dc.textcolor));
    // Text has a box of the back colour behind it when the mode is opaque, as GDI draws it.
    p.setBackgroundMode(dc.bgmode == OPAQUE ? Qt::OpaqueMode : Qt::TransparentMode);
    p.setBackground(colourOf(dc.bgcolor));
    p.translate(pointOf(text->pt));
    // The escapement is in tenths of a degree, anticlockwise.
    if (dc.font != nullptr) p.rotate(-dc.font->lfEscapement / 10.0);
    p.drawText(QPointF(0, 0), QString::fromLatin1(text->str));
}

void fillRegion(wmfAPI* api, wmfPolyRectangle_t* region) {
    if (!begin(api, region->dc)) return;
    useBrush(api, *region->dc);
    QPainter& p = canvasOf(api).painter;
    const QBrush brush = p.brush();
    for (unsigned i = 0; i < region->count; ++i) {
        fillBox(p, QRectF(pointOf(region->TL[i]), pointOf(region->BR[i])).normalized(), brush);
    }
}

// A frame round each rectangle of the region, of the given thickness, in the brush.
void frameRegion(wmfAPI* api, wmfPolyRectangle_t* region) {
    if (!begin(api, region->dc)) return;
    useBrush(api, *region->dc);
    QPainterPath path;
    path.setFillRule(Qt::OddEvenFill);
    for (unsigned i = 0; i < region->count; ++i) {
        const QRectF outer = QRectF(pointOf(region->TL[i]), pointOf(region->BR[i])).normalized();
        path.addRect(outer);
        path.addRect(outer.adjusted(region->width, region->height, -region->width, -region->height));
    }
    canvasOf(api).painter.setPen(Qt::NoPen);
    drawPathWithin(canvasOf(api).painter, path, false);
}

void clipRegion(wmfAPI* api, wmfPolyRectangle_t* region) {
    Canvas& canvas = canvasOf(api);
    canvas.clip.clear();
    for (unsigned i = 0; i < region->count; ++i) {
        canvas.clip.push_back(QRectF(pointOf(region->TL[i]), pointOf(region->BR[i])).normalized());
    }
    // A clip with no rectangle at all hides everything after it.
    if (region->count == 0) canvas.clip.push_back(QRectF());
}

void installDevice(wmfAPI* api) {
    auto* functions = static_cast<wmfFunctionReference*>(api->function_reference);
    functions->device_open = deviceNothing;
    functions->device_close = deviceNothing;
    functions->device_begin = deviceNothing;
    functions->device_end = deviceNothing;
    functions->flood_interior = floodNothing;
    functions->flood_exterior = floodNothing;
    functions->draw_pixel = drawPixel;
    functions->draw_pie = drawPie;
    functions->draw_chord = drawChord;
    functions->draw_arc = drawOpenArc;
    functions->draw_ellipse = drawEllipse;
    functions->draw_line = drawLine;
    functions->poly_line = drawPolyline;
    functions->draw_polygon = drawPolygon;
    functions->draw_polypolygon = drawPolyPolygon;
    functions->draw_rectangle = drawRectangle;
    functions->rop_draw = drawRop;
    functions->bmp_draw = drawBitmap;
    functions->bmp_read = readBitmap;
    functions->bmp_free = freeBitmap;
    functions->draw_text = drawText;
    functions->udata_init = userDataNothing;
    functions->udata_copy = userDataNothing;
    functions->udata_set = userDataNothing;
    functions->udata_free = userDataNothing;
    functions->region_frame = frameRegion;
    functions->region_paint = fillRegion;
    functions->region_clip = clipRegion;
    api->device_data = nullptr;
}

std::string whyItFailed(wmf_error_t error) {
    switch (error) {
        case wmf_E_InsMem: return "playing it needs more memory than it may have";
        case wmf_E_EOF: return "the file ends before its last record";
        case wmf_E_BadFile:
        case wmf_E_BadFormat: return "its records are malformed";
        default: return "the metafile player could not play it";
    }
}

struct ApiDeleter {
    void operator()(wmfAPI* api) const { wmf_api_destroy(api); }
};

}  // namespace

Image playWmf(Bytes file, const Layout& layout, const SizeChoice& choose) {
    wmfAPI_Options options{};
    options.function = installDevice;
    // Errors are told by the result; the player writes nothing to the standard streams.
    const unsigned long flags = WMF_OPT_FUNCTION | WMF_OPT_IGNORE_NONFATAL | WMF_OPT_NO_ERROR | WMF_OPT_NO_DEBUG;
    wmfAPI* created = nullptr;
    const wmf_error_t made = wmf_api_create(&created, flags, &options);
    std::unique_ptr<wmfAPI, ApiDeleter> api(created);
    if (made != wmf_E_None || !api) throw Unreadable("the metafile player could not start");

    // The player only reads the bytes.
    auto* bytes = const_cast<unsigned char*>(file.data());
    if (wmf_mem_open(api.get(), bytes, static_cast<long>(file.size())) != wmf_E_None) {
        throw Unreadable("the metafile player could not open it");
    }
    wmfD_Rect box{};
    const wmf_error_t scanned = wmf_scan(api.get(), 0, &box);
    if (scanned != wmf_E_None) throw Unreadable(whyItFailed(scanned));

    Canvas canvas;
    canvas.layout = &layout;
    int ownWidth = layout.width;
    int ownHeight = layout.height;
    if (ownWidth == 0 || ownHeight == 0) {
        // A plain metafile that sets no window: what it draws, from the origin, as pixels.
        if (!(box.BR.x > 0 && box.BR.y > 0) || !std::isfinite(box.BR.x) || !std::isfinite(box.BR.y)) {
            throw Unreadable("it sets no window and draws nothing below and right of its origin");
        }
        // libwmf widens what it scans by half a pixel of pen on every side.
        canvas.contentWidth = std::max(1.0, std::ceil(std::min<double>(box.BR.x, 1e9) - 0.5));
        canvas.contentHeight = std::max(1.0, std::ceil(std::min<double>(box.BR.y, 1e9) - 0.5));
        ownWidth = static_cast<int>(canvas.contentWidth);
        ownHeight = static_cast<int>(canvas.contentHeight);
        fitSideLimit(ownWidth, ownHeight);
    }
    int width = 0;
    int height = 0;
    choose(ownWidth, ownHeight, width, height);

    canvas.image = QImage(width, height, QImage::Format_RGB32);
    if (canvas.image.isNull()) throw Unreadable("playing it needs more memory than it may have");
    canvas.image.fill(QColor::fromRgb(kDefaultBackColor | 0xFF000000u));
    canvas.painter.begin(&canvas.image);
    api->device_data = &canvas;
    const wmf_error_t played = wmf_play(api.get(), 0, &box);
    canvas.painter.end();
    api->device_data = nullptr;
    if (played != wmf_E_None) throw Unreadable(whyItFailed(played));
    return imageOf(canvas.image);
}

}  // namespace sparkwell::metafile
