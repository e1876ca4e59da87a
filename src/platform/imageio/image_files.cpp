#include "platform/imageio/image_files.h"

#include "base/failure.h"

#include <QByteArray>
#include <QFile>
#include <QImage>
#include <QImageReader>
#include <QImageWriter>
#include <QString>

#include <cstdint>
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
bool bmpEndsEarly(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) return false;
    const QByteArray header = file.read(34);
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
    return file.size() < static_cast<long long>(dataOffset) + rowBytes * rows;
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

}  // namespace

Image readPictureFile(const std::string& path) {
    applyAllocationLimit();

    QImageReader reader(toQt(path));
    // What a file holds decides how it is read: a .dib is a BMP, and a misnamed file still loads.
    reader.setDecideFormatFromContent(true);
    // Pictures load with their stored rows as they are, without orientation metadata applied.
    reader.setAutoTransform(false);

    const auto unreadable = [&path](const QString& why) {
        return Failure("The file " + path + " is not a picture that can be read: " + why.toStdString());
    };

    if (!reader.canRead()) throw unreadable(reader.errorString());

    // Most decoders know the size from the header alone: refuse a huge picture before decoding.
    const QSize announced = reader.size();
    if (announced.isValid()) refuseOversized(path, announced.width(), announced.height());

    if (reader.format() == "bmp" && bmpEndsEarly(reader.fileName())) {
        throw unreadable(QStringLiteral("the file ends before the last row of the picture"));
    }

    QImage decoded = reader.read();
    if (decoded.isNull()) throw unreadable(reader.errorString());
    if (decoded.width() <= 0 || decoded.height() <= 0) throw unreadable(QStringLiteral("the picture is empty"));
    refuseOversized(path, decoded.width(), decoded.height());

    // Premultiplying composites transparent parts over black, so an icon's surround comes out
    // black, which is what a sprite drawn with OR wants. Opaque pictures pass unchanged.
    decoded.convertTo(QImage::Format_ARGB32_Premultiplied);
    if (decoded.isNull()) throw Failure("Out of memory");

    Image image;
    image.width = decoded.width();
    image.height = decoded.height();
    image.pixels.resize(static_cast<std::size_t>(image.width) * static_cast<std::size_t>(image.height));
    for (int y = 0; y < image.height; ++y) {
        const auto* src = reinterpret_cast<const Pixel*>(decoded.constScanLine(y));
        Pixel* dst = image.pixels.data() + static_cast<std::size_t>(y) * image.width;
        for (int x = 0; x < image.width; ++x) dst[x] = src[x] & 0x00FFFFFFu;
    }
    return image;
}

void writePngFile(const Image& image, const std::string& path) { writeWith(image, path, "png"); }

void writeBmpFile(const Image& image, const std::string& path) { writeWith(image, path, "bmp"); }

}  // namespace sparkwell
