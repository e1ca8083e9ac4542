#pragma once
// QR codes for QML: "image://qr/<percent-encoded text>" draws the text's QR code
// (black modules on white, with the standard quiet zone) at the requested size.
#include <QImage>
#include <QQuickImageProvider>

class QrImageProvider : public QQuickImageProvider
{
public:
    QrImageProvider();
    QImage requestImage(const QString &id, QSize *size, const QSize &requestedSize) override;

    // The QR code of a text; a null image when it cannot be encoded.
    static QImage render(const QByteArray &utf8Text, int pixelSize);
};
