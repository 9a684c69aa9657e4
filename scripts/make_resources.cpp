// Draws the pictures this project ships: the application icon, the splash picture and the
// hand cursor HAND-M.CUR (with its hotspot at the fingertip). Run once by hand; its
// output is kept in resources/. Build and run:
//
//   g++ -std=c++20 -fPIC scripts/make_resources.cpp $(pkg-config --cflags --libs Qt6Gui) \
//       -o /tmp/make_resources && QT_QPA_PLATFORM=offscreen /tmp/make_resources .
//
// (the argument is the source folder). Not part of the build.
#include <QFile>
#include <QFont>
#include <QGuiApplication>
#include <QImage>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <cstdio>

namespace {

const QColor kDeep(0x1d, 0x4e, 0x63);
const QColor kCalm(0x2f, 0x80, 0x8c);
const QColor kPaper(0xfb, 0xfc, 0xfd);
const QColor kInk(0x9f, 0xb8, 0xc4);

// The icon: a sheet of paper whose lower half is cut into strips, on a calm teal tile.
QImage DrawIcon(int size) {
    QImage image(size, size, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    p.scale(size / 256.0, size / 256.0);

    QLinearGradient tile(0, 0, 0, 256);
    tile.setColorAt(0, kCalm);
    tile.setColorAt(1, kDeep);
    p.setPen(Qt::NoPen);
    p.setBrush(tile);
    p.drawRoundedRect(QRectF(8, 8, 240, 240), 44, 44);

    // The sheet, top part whole, with a folded corner.
    const double left = 64, right = 192, top = 34, cut = 138, fold = 34;
    QPainterPath sheet;
    sheet.moveTo(left, top);
    sheet.lineTo(right - fold, top);
    sheet.lineTo(right, top + fold);
    sheet.lineTo(right, cut);
    sheet.lineTo(left, cut);
    sheet.closeSubpath();
    p.setBrush(kPaper);
    p.drawPath(sheet);
    QPainterPath corner;
    corner.moveTo(right - fold, top);
    corner.lineTo(right - fold, top + fold);
    corner.lineTo(right, top + fold);
    corner.closeSubpath();
    p.setBrush(QColor(0xd4, 0xe2, 0xe8));
    p.drawPath(corner);

    // Lines of text on the sheet.
    p.setBrush(kInk);
    const double lineWidths[] = {80, 100, 92, 64};
    for (int i = 0; i < 4; ++i)
        p.drawRoundedRect(QRectF(left + 16, top + 22 + i * 20, lineWidths[i], 9), 4, 4);

    // The strips, each falling a little further.
    const int strips = 6;
    const double gap = 6;
    const double stripWidth = (right - left - gap * (strips - 1)) / strips;
    const double drops[] = {14, 30, 8, 24, 36, 18};
    p.setBrush(kPaper);
    for (int i = 0; i < strips; ++i) {
        const double x = left + i * (stripWidth + gap);
        const double y = cut + 8 + drops[i] * 0.4;
        p.drawRoundedRect(QRectF(x, y, stripWidth, 44 + drops[i] * 0.5), 3, 3);
    }
    p.end();
    return image;
}

// The hand: index finger up, the other fingers folded, thumb to the left; white with a
// dark outline, as pointer hands are. 32 x 32; the fingertip is at (12, 1).
constexpr int kHotX = 12;
constexpr int kHotY = 1;

QImage DrawHand() {
    QImage image(32, 32, QImage::Format_ARGB32);
    image.fill(Qt::transparent);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);

    QPainterPath hand;
    hand.setFillRule(Qt::WindingFill);
    hand.addRoundedRect(QRectF(10, 1, 5, 17), 2.5, 2.5);        // index finger
    hand.addRoundedRect(QRectF(14.5, 10.5, 4.5, 8), 2.2, 2.2);  // middle finger
    hand.addRoundedRect(QRectF(18.5, 11.5, 4.5, 8), 2.2, 2.2);  // ring finger
    hand.addRoundedRect(QRectF(22.5, 13, 4, 8), 2, 2);          // little finger
    hand.addRoundedRect(QRectF(10, 15, 16.5, 13.5), 4, 4);      // palm
    QPainterPath thumb;
    thumb.addRoundedRect(QRectF(-3, -2.5, 9.5, 5), 2.5, 2.5);
    QTransform turn;
    turn.translate(8.6, 19.6);
    turn.rotate(40);
    hand.addPath(turn.map(thumb));
    hand = hand.simplified();

    p.setPen(QPen(QColor(0x10, 0x10, 0x10), 1.1));
    p.setBrush(Qt::white);
    p.drawPath(hand.translated(0.5, 0.5));
    // Creases between the folded fingers.
    p.setPen(QPen(QColor(0x30, 0x30, 0x30), 0.9));
    p.drawLine(QPointF(19.2, 13.5), QPointF(19.2, 18.5));
    p.drawLine(QPointF(23.2, 15), QPointF(23.2, 19.5));
    p.end();
    return image;
}

void PutU16(QByteArray& out, quint16 v) {
    out.append(static_cast<char>(v & 0xff));
    out.append(static_cast<char>(v >> 8));
}
void PutU32(QByteArray& out, quint32 v) {
    PutU16(out, static_cast<quint16>(v & 0xffff));
    PutU16(out, static_cast<quint16>(v >> 16));
}

// A one-image .cur file: icon directory of type 2 with the hotspot in its entry, then a
// 32-bit bitmap (colour rows bottom-up, then the 1-bit transparency mask).
QByteArray CursorFile(const QImage& image, int hotX, int hotY) {
    const int w = image.width(), h = image.height();
    const int maskStride = ((w + 31) / 32) * 4;
    const quint32 imageBytes = static_cast<quint32>(40 + w * h * 4 + maskStride * h);

    QByteArray out;
    PutU16(out, 0);
    PutU16(out, 2);
    PutU16(out, 1);
    out.append(static_cast<char>(w));
    out.append(static_cast<char>(h));
    out.append('\0');
    out.append('\0');
    PutU16(out, static_cast<quint16>(hotX));
    PutU16(out, static_cast<quint16>(hotY));
    PutU32(out, imageBytes);
    PutU32(out, 22);

    PutU32(out, 40);
    PutU32(out, static_cast<quint32>(w));
    PutU32(out, static_cast<quint32>(h * 2));
    PutU16(out, 1);
    PutU16(out, 32);
    PutU32(out, 0);
    PutU32(out, static_cast<quint32>(w * h * 4 + maskStride * h));
    PutU32(out, 0);
    PutU32(out, 0);
    PutU32(out, 0);
    PutU32(out, 0);

    const QImage argb = image.convertToFormat(QImage::Format_ARGB32);
    for (int y = h - 1; y >= 0; --y) {
        for (int x = 0; x < w; ++x) {
            const QRgb c = argb.pixel(x, y);
            out.append(static_cast<char>(qBlue(c)));
            out.append(static_cast<char>(qGreen(c)));
            out.append(static_cast<char>(qRed(c)));
            out.append(static_cast<char>(qAlpha(c)));
        }
    }
    for (int y = h - 1; y >= 0; --y) {
        QByteArray row(maskStride, '\0');
        for (int x = 0; x < w; ++x) {
            if (qAlpha(argb.pixel(x, y)) == 0)
                row[x / 8] = static_cast<char>(row[x / 8] | (0x80 >> (x % 8)));
        }
        out.append(row);
    }
    return out;
}

// The splash: the icon and the title on a teal band, the three steps below, and a white
// strip at the bottom where the window puts its check box.
QImage DrawSplash() {
    const int w = 480, h = 300;
    QImage image(w, h, QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::TextAntialiasing);

    QLinearGradient band(0, 0, w, 190);
    band.setColorAt(0, kDeep);
    band.setColorAt(1, kCalm);
    p.fillRect(QRect(0, 0, w, 190), band);
    p.drawImage(QRect(28, 40, 110, 110), DrawIcon(256));

    QFont title(QStringLiteral("DejaVu Sans"));
    title.setPixelSize(21);
    title.setBold(true);
    p.setFont(title);
    p.setPen(Qt::white);
    p.drawText(QRect(158, 36, 310, 84), Qt::AlignLeft | Qt::AlignVCenter | Qt::TextWordWrap,
               QStringLiteral("Completely Remove Documents From Storage Drives"));
    QFont sub(QStringLiteral("DejaVu Sans"));
    sub.setPixelSize(13);
    p.setFont(sub);
    p.setPen(QColor(0xd8, 0xec, 0xef));
    p.drawText(QRect(158, 126, 310, 24), Qt::AlignLeft | Qt::AlignVCenter,
               QStringLiteral("Gone for good, not just deleted."));

    const QStringList steps{QStringLiteral("Scramble name"), QStringLiteral("Overwrite content"),
                            QStringLiteral("Delete file")};
    QFont stepFont(QStringLiteral("DejaVu Sans"));
    stepFont.setPixelSize(12);
    for (int i = 0; i < 3; ++i) {
        const int x = 24 + i * 152;
        p.setPen(Qt::NoPen);
        p.setBrush(kCalm);
        p.drawEllipse(QRectF(x, 210, 22, 22));
        p.setPen(Qt::white);
        p.setFont(stepFont);
        p.drawText(QRectF(x, 210, 22, 22), Qt::AlignCenter, QString::number(i + 1));
        p.setPen(QColor(0x33, 0x44, 0x4c));
        p.drawText(QRectF(x + 28, 210, 124, 22), Qt::AlignLeft | Qt::AlignVCenter, steps[i]);
    }
    p.setPen(QColor(0xe3, 0xea, 0xed));
    p.drawLine(24, 252, w - 24, 252);
    QFont maker(QStringLiteral("DejaVu Sans"));
    maker.setPixelSize(12);
    p.setFont(maker);
    p.setPen(QColor(0x8a, 0x9a, 0xa2));
    p.drawText(QRect(300, 262, w - 324, 20), Qt::AlignRight | Qt::AlignVCenter,
               QStringLiteral("Quillmark"));
    p.end();
    return image;
}

bool Write(const QString& path, const QByteArray& bytes) {
    QFile out(path);
    return out.open(QIODevice::WriteOnly) && out.write(bytes) == bytes.size();
}

}  // namespace

int main(int argc, char** argv) {
    QGuiApplication app(argc, argv);
    const QString root = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QStringLiteral(".");
    bool ok = true;
    for (const int size : {16, 32, 48, 256})
        ok &= DrawIcon(size).save(root + QStringLiteral("/resources/icon/icon-%1.png").arg(size));
    ok &= DrawSplash().save(root + QStringLiteral("/resources/beside/Splash/splash.png"));
    ok &= Write(root + QStringLiteral("/resources/beside/HAND-M.CUR"),
                CursorFile(DrawHand(), kHotX, kHotY));
    if (!ok)
        std::fprintf(stderr, "could not write every resource\n");
    return ok ? 0 : 1;
}
