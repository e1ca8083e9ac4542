#include "core/ui/qr_image_provider.h"

#include <QPainter>
#include <QUrl>
#include <qrencode.h>

QrImageProvider::QrImageProvider() : QQuickImageProvider(QQuickImageProvider::Image) {}

QImage QrImageProvider::render(const QByteArray &utf8Text, int pixelSize)
{
    QRcode *code = QRcode_encodeString8bit(utf8Text.constData(), 0, QR_ECLEVEL_M);
    if (!code)
        return {};
    const int modules = code->width;
    const int quiet = 4;
    const int total = modules + 2 * quiet;
    const int scale = std::max(1, pixelSize / total);
    QImage image(total * scale, total * scale, QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter p(&image);
    p.setPen(Qt::NoPen);
    p.setBrush(Qt::black);
    for (int y = 0; y < modules; ++y)
        for (int x = 0; x < modules; ++x)
            if (code->data[y * modules + x] & 1)
                p.drawRect((x + quiet) * scale, (y + quiet) * scale, scale, scale);
    p.end();
    QRcode_free(code);
    return image;
}

QImage QrImageProvider::requestImage(const QString &id, QSize *size, const QSize &requestedSize)
{
    const int pixels = requestedSize.isValid() ? std::max(requestedSize.width(), requestedSize.height()) : 256;
    QImage image = render(QUrl::fromPercentEncoding(id.toUtf8()).toUtf8(), pixels);
    if (size)
        *size = image.size();
    if (!image.isNull() && requestedSize.isValid())
        image = image.scaled(requestedSize, Qt::KeepAspectRatio, Qt::FastTransformation);
    return image;
}
