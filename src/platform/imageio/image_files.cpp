#include "platform/imageio/image_files.h"

#include "base/failure.h"
#include "platform/imageio/child_process.h"
#include "platform/imageio/metafiles.h"
#include "platform/imageio/qt_pixels.h"

#include <QBuffer>
#include <QPainter>
#include <QSvgRenderer>
#include <QByteArray>
#include <QImage>
#include <QImageReader>
#include <QImageWriter>
#include <QString>
#include <QtGlobal>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <optional>
#include <string>

namespace sparkwell {

namespace {

// One decoded picture of the largest accepted size (8192 x 8192 x 4 bytes is 256 MB) with some
// slack. It stops decoders that do not tell their size up front before they allocate more.
constexpr int kAllocationLimitMb = 320;

QString toQt(const std::string& path) { return QString::fromUtf8(path.data(), static_cast<qsizetype>(path.size())); }

std::string sizeText(long long width, long long height) {
    return std::to_string(width) + " x " + std::to_string(height);
}

void refuseOversized(const std::string& path, long long width, long long height) {
    if (width > kMaxPictureSide || height > kMaxPictureSide) {
        throw Failure("The picture " + path + " is " + sizeText(width, height) +
                      " pixels; the largest picture accepted is " + sizeText(kMaxPictureSide, kMaxPictureSide));
    }
}

std::uint32_t littleEndian(const QByteArray& bytes, int at, int count) {
    std::uint32_t value = 0;
    for (int i = count - 1; i >= 0; --i) value = (value << 8) | static_cast<std::uint8_t>(bytes[at + i]);
    return value;
}

// The BMP decoder returns a file cut short as a whole picture whose missing rows hold whatever
// memory held. An uncompressed BMP's length follows from its header, so a short one is refused
// here instead; compressed ones are left to the decoder.
bool bmpEndsEarly(const QByteArray& file) {
    const QByteArray header = file.left(34);
    if (header.size() < 26) return false;
    const std::uint32_t dataOffset = littleEndian(header, 10, 4);
    const std::uint32_t headerSize = littleEndian(header, 14, 4);
    long long width = 0, height = 0, bitsPerPixel = 0;
    std::uint32_t compression = 0;
    if (headerSize == 12) {
        width = littleEndian(header, 18, 2);
        height = static_cast<std::int16_t>(littleEndian(header, 20, 2));
        bitsPerPixel = littleEndian(header, 24, 2);
    } else if (headerSize >= 40 && header.size() >= 34) {
        width = static_cast<std::int32_t>(littleEndian(header, 18, 4));
        height = static_cast<std::int32_t>(littleEndian(header, 22, 4));
        bitsPerPixel = littleEndian(header, 28, 2);
        compression = littleEndian(header, 30, 4);
    } else {
        return false;
    }
    if (width <= 0 || bitsPerPixel <= 0) return false;
    constexpr std::uint32_t kRgb = 0, kBitFields = 3, kAlphaBitFields = 6;
    if (compression != kRgb && compression != kBitFields && compression != kAlphaBitFields) return false;
    const long long rowBytes = (width * bitsPerPixel + 31) / 32 * 4;
    const long long rows = height < 0 ? -height : height;
    return static_cast<long long>(file.size()) < static_cast<long long>(dataOffset) + rowBytes * rows;
}

// The GIF decoder paints every frame onto a picture of the file's logical screen, yet does not
// tell that size before decoding: a 35-byte file can announce 8000 x 8000. The screen size is
// read from the header so that limits apply before any of it is allocated.
std::optional<QSize> gifScreenSize(const QByteArray& file) {
    if (file.size() < 10 || !(file.startsWith("GIF87a") || file.startsWith("GIF89a"))) return std::nullopt;
    return QSize(static_cast<int>(littleEndian(file, 6, 2)), static_cast<int>(littleEndian(file, 8, 2)));
}

bool takenPictureFormat(const QByteArray& format) {
    for (const char* taken : {"bmp", "gif", "jpeg", "jpg", "png", "ico", "cur"})
        if (format == taken) return true;
    return false;
}

std::string systemError(int error) { return std::strerror(error); }

// The file's bytes, read only from a regular file and opened without blocking, so a pipe or a
// device named as a picture cannot hang the caller.
QByteArray readRegularFile(const std::string& path) {
    if (path.find('\0') != std::string::npos) throw Failure("The file " + path + " does not exist");
    const int handle = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (handle < 0) throw Failure("The file " + path + " cannot be read: " + systemError(errno));
    struct Closer {
        int handle;
        ~Closer() { ::close(handle); }
    } closer{handle};
    struct stat info {};
    if (::fstat(handle, &info) != 0) throw Failure("The file " + path + " cannot be read: " + systemError(errno));
    if (!S_ISREG(info.st_mode)) throw Failure("The file " + path + " is not a regular file");
    if (info.st_size > kMaxPictureFileBytes) {
        throw Failure("The file " + path + " is " + std::to_string(info.st_size) +
                      " bytes; the largest picture file accepted is " + std::to_string(kMaxPictureFileBytes) + " bytes");
    }
    QByteArray bytes;
    bytes.resize(static_cast<qsizetype>(info.st_size));
    qsizetype done = 0;
    while (done < bytes.size()) {
        const ssize_t got = ::read(handle, bytes.data() + done, static_cast<std::size_t>(bytes.size() - done));
        if (got < 0 && errno == EINTR) continue;
        if (got < 0) throw Failure("The file " + path + " cannot be read: " + systemError(errno));
        if (got == 0) break;  // shorter than it was a moment ago: decode what is there
        done += got;
    }
    bytes.resize(done);
    return bytes;
}

void refuseTooManyPixels(const std::string& path, long long width, long long height, const PictureLimits& limits) {
    if (width * height <= limits.maxPixels) return;
    throw Failure("The picture " + path + " is " + sizeText(width, height) + " pixels; " +
                  (limits.budget.empty() ? "the largest picture accepted holds " + std::to_string(limits.maxPixels) +
                                               " pixels"
                                         : limits.budget));
}

// The size a preview decodes to: size shrunk to fit the box, proportions kept, at least 1 x 1.
QSize fitted(QSize size, const PictureLimits& limits) {
    if (limits.fitWidth <= 0 || limits.fitHeight <= 0) return size;
    if (size.width() <= limits.fitWidth && size.height() <= limits.fitHeight) return size;
    QSize box = size.scaled(limits.fitWidth, limits.fitHeight, Qt::KeepAspectRatio);
    return box.expandedTo(QSize(1, 1));
}

void applyAllocationLimit() {
    static const bool applied = [] {
        QImageReader::setAllocationLimit(kAllocationLimitMb);
        return true;
    }();
    (void)applied;
}

QImage toQImage(const Image& image, const std::string& path) {
    if (image.width <= 0 || image.height <= 0 ||
        image.pixels.size() != static_cast<std::size_t>(image.width) * static_cast<std::size_t>(image.height)) {
        throw Failure("The picture for " + path + " is empty or malformed (" + sizeText(image.width, image.height) +
                      " pixels, " + std::to_string(image.pixels.size()) + " stored)");
    }
    QImage out(image.width, image.height, QImage::Format_RGB32);
    if (out.isNull()) throw Failure("Out of memory");
    for (int y = 0; y < image.height; ++y) {
        auto* dst = reinterpret_cast<Pixel*>(out.scanLine(y));
        const Pixel* src = image.pixels.data() + static_cast<std::size_t>(y) * image.width;
        // Format_RGB32 wants the top byte set; ours keeps it clear.
        for (int x = 0; x < image.width; ++x) dst[x] = src[x] | 0xFF000000u;
    }
    return out;
}

void writeWith(const Image& image, const std::string& path, const char* format) {
    const QImage picture = toQImage(image, path);
    QImageWriter writer(toQt(path), QByteArray(format));
    if (!writer.write(picture)) {
        throw Failure("The picture could not be written to " + path + ": " + writer.errorString().toStdString());
    }
}

bool metafilesInProcess = false;

Failure unreadableMetafile(const std::string& path, const std::string& why) {
    return Failure("The file " + path + " is not a picture that can be read: " + why);
}

// A metafile is measured and checked before anything is drawn: the same limits as for every
// picture apply to its own size, and a preview is drawn at the size of its box.
Image readMetafile(const std::string& path, const QByteArray& bytes, metafile::Kind kind, const PictureLimits& limits) {
    const metafile::Bytes file(reinterpret_cast<const std::uint8_t*>(bytes.constData()),
                               static_cast<std::size_t>(bytes.size()));
    const metafile::SizeChoice choose = [&](int ownWidth, int ownHeight, int& width, int& height) {
        refuseOversized(path, ownWidth, ownHeight);
        refuseTooManyPixels(path, ownWidth, ownHeight, limits);
        const QSize target = fitted(QSize(ownWidth, ownHeight), limits);
        width = target.width();
        height = target.height();
    };
    const auto play = [&]() -> Image {
        try {
            const metafile::Layout layout = metafile::inspect(file, kind);
            return kind == metafile::Kind::kEmf ? metafile::playEmf(file, layout, choose)
                                                : metafile::playWmf(file, layout, choose);
        } catch (const metafile::Unreadable& why) {
            throw unreadableMetafile(path, why.what());
        }
    };
    if (metafilesInProcess) return play();

    const auto playQuietly = [&]() -> Image {
        // The child's own warnings (a missing runtime folder, an SVG feature left out) would
        // only mix into the caller's standard error.
        qInstallMessageHandler([](QtMsgType, const QMessageLogContext&, const QString&) {});
        return play();
    };
    ChildLimits childLimits;
    childLimits.maxPixels = std::min<std::int64_t>(limits.maxPixels, std::int64_t{kMaxPictureSide} * kMaxPictureSide);
    ChildAnswer answer = runInChild(playQuietly, childLimits);
    if (!answer.failure.empty()) throw Failure(answer.failure);
    if (!answer.picture) throw unreadableMetafile(path, "its player " + answer.abnormalEnd);
    const Image& picture = *answer.picture;
    refuseOversized(path, picture.width, picture.height);
    refuseTooManyPixels(path, picture.width, picture.height, limits);
    return std::move(*answer.picture);
}

// A raster picture of a kind a slot takes, within limits, as the toolkit decodes it.
QImage decodeRaster(const std::string& path, QByteArray& bytes, const PictureLimits& limits) {
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer);
    // What a file holds decides how it is read: a .dib is a BMP, and a misnamed file still loads.
    reader.setDecideFormatFromContent(true);
    // Pictures load with their stored rows as they are, without orientation metadata applied.
    reader.setAutoTransform(false);

    const auto unreadable = [&path](const QString& why) {
        return Failure("The file " + path + " is not a picture that can be read: " + why.toStdString());
    };

    if (!reader.canRead()) throw unreadable(reader.errorString());
    // The toolkit reads more kinds than the component takes (SVG, PPM, XPM and others), with
    // decoders nobody checked against hostile files: only the kinds a picture slot is for pass.
    const QByteArray format = reader.format();
    if (!takenPictureFormat(format)) {
        throw unreadable("it is a picture of the kind " + QString::fromLatin1(format).toUpper() +
                         "; the kinds taken are BMP, DIB, GIF, JPEG, PNG, ICO, CUR, WMF and EMF");
    }

    // Most decoders know the size from the header alone: refuse a huge picture before decoding.
    if (reader.format() == "gif") {
        if (const std::optional<QSize> screen = gifScreenSize(bytes)) {
            refuseOversized(path, screen->width(), screen->height());
            refuseTooManyPixels(path, screen->width(), screen->height(), limits);
        }
    }
    const QSize announced = reader.size();
    if (announced.isValid()) {
        refuseOversized(path, announced.width(), announced.height());
        refuseTooManyPixels(path, announced.width(), announced.height(), limits);
        const QSize target = fitted(announced, limits);
        if (target != announced) reader.setScaledSize(target);
    }

    if (reader.format() == "bmp" && bmpEndsEarly(bytes)) {
        throw unreadable(QStringLiteral("the file ends before the last row of the picture"));
    }

    QImage decoded = reader.read();
    if (decoded.isNull()) throw unreadable(reader.errorString());
    if (decoded.width() <= 0 || decoded.height() <= 0) throw unreadable(QStringLiteral("the picture is empty"));
    refuseOversized(path, decoded.width(), decoded.height());
    refuseTooManyPixels(path, decoded.width(), decoded.height(), limits);
    bytes.clear();  // the file's bytes are not needed next to the pixels
    const QSize target = fitted(decoded.size(), limits);
    if (target != decoded.size()) decoded = decoded.scaled(target, Qt::KeepAspectRatio, Qt::SmoothTransformation);
    return decoded;
}

}  // namespace

Image readPictureFile(const std::string& path, const PictureLimits& limits) {
    applyAllocationLimit();
    QByteArray bytes = readRegularFile(path);
    const metafile::Bytes content(reinterpret_cast<const std::uint8_t*>(bytes.constData()),
                                  static_cast<std::size_t>(bytes.size()));
    if (const std::optional<metafile::Kind> kind = metafile::kindOf(content)) {
        return readMetafile(path, bytes, *kind, limits);
    }
    QImage decoded = decodeRaster(path, bytes, limits);

    // Premultiplying composites transparent parts over black, so an icon's surround comes out
    // black, which is what a sprite drawn with OR wants. Opaque pictures pass unchanged.
    decoded.convertTo(QImage::Format_ARGB32_Premultiplied);
    if (decoded.isNull()) throw Failure("Out of memory");

    return imageFromQt32(decoded);
}

void playMetafilesInProcess(bool inProcess) { metafilesInProcess = inProcess; }

namespace {

bool looksLikeSvg(const QByteArray& bytes) {
    const QByteArray head = bytes.left(1024).trimmed();
    return (head.startsWith("<?xml") || head.startsWith("<svg") || head.startsWith("<!--")) && head.contains("<svg");
}

PictureWithAlpha withAlpha(QImage picture) {
    picture.convertTo(QImage::Format_ARGB32);
    if (picture.isNull()) throw Failure("Out of memory");
    PictureWithAlpha out;
    out.colours.width = picture.width();
    out.colours.height = picture.height();
    const std::size_t count = static_cast<std::size_t>(picture.width()) * static_cast<std::size_t>(picture.height());
    out.colours.pixels.resize(count);
    out.alpha.resize(count);
    for (int y = 0; y < picture.height(); ++y) {
        const auto* row = reinterpret_cast<const QRgb*>(picture.constScanLine(y));
        for (int x = 0; x < picture.width(); ++x) {
            const std::size_t i = static_cast<std::size_t>(y) * static_cast<std::size_t>(picture.width()) + x;
            out.colours.pixels[i] = row[x] & 0x00FFFFFFu;
            out.alpha[i] = static_cast<std::uint8_t>(qAlpha(row[x]));
        }
    }
    return out;
}

}  // namespace

PictureWithAlpha readPictureWithAlpha(const std::string& path, int svgSide, const PictureLimits& limits) {
    applyAllocationLimit();
    QByteArray bytes = readRegularFile(path);
    if (looksLikeSvg(bytes)) {
        QSvgRenderer svg(bytes);
        if (!svg.isValid()) throw Failure("The file " + path + " is not a drawing that can be read");
        QSize size = svg.defaultSize();
        if (size.isEmpty()) size = QSize(svgSide, svgSide);
        size = size.scaled(std::clamp(svgSide, 1, kMaxPictureSide), std::clamp(svgSide, 1, kMaxPictureSide), Qt::KeepAspectRatio)
                   .expandedTo(QSize(1, 1));
        QImage drawn(size, QImage::Format_ARGB32_Premultiplied);
        if (drawn.isNull()) throw Failure("Out of memory");
        drawn.fill(Qt::transparent);
        QPainter painter(&drawn);
        svg.render(&painter);
        painter.end();
        return withAlpha(std::move(drawn));
    }
    return withAlpha(decodeRaster(path, bytes, limits));
}

Image imageFromQt32(const QImage& picture) {
    Image image;
    image.width = picture.width();
    image.height = picture.height();
    image.pixels.resize(static_cast<std::size_t>(image.width) * static_cast<std::size_t>(image.height));
    for (int y = 0; y < image.height; ++y) {
        const auto* src = reinterpret_cast<const Pixel*>(picture.constScanLine(y));
        Pixel* dst = image.pixels.data() + static_cast<std::size_t>(y) * static_cast<std::size_t>(image.width);
        for (int x = 0; x < image.width; ++x) dst[x] = src[x] & 0x00FFFFFFu;
    }
    return image;
}

std::string encodePng(const Image& image) {
    const QImage picture = toQImage(image, "a PNG frame");
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, QByteArray("png"));
    if (!writer.write(picture)) throw Failure("The frame could not be encoded as PNG: " + writer.errorString().toStdString());
    return std::string(bytes.constData(), static_cast<std::size_t>(bytes.size()));
}

void writePngFile(const Image& image, const std::string& path) { writeWith(image, path, "png"); }

void writeBmpFile(const Image& image, const std::string& path) { writeWith(image, path, "bmp"); }

}  // namespace sparkwell
