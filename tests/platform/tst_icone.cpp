#include "Principal.h"

#include "ui/Icone.h"

#include <QApplication>
#include <QImage>
#include <QWidget>

namespace {

QImage imagem(const QIcon& icone, int n) {
    return icone.pixmap(QSize(n, n)).toImage().convertToFormat(QImage::Format_ARGB32);
}

} // namespace

class TesteIcone : public QObject {
    Q_OBJECT
private slots:
    // Every size the desktop asks for is drawn, not scaled from another: the
    // corners are clear (rounded square) and the middle is the armchair's.
    void tamanhos_data() {
        QTest::addColumn<int>("n");
        for (int n : {16, 22, 24, 32, 48, 64, 128, 256})
            QTest::addRow("%dx%d", n, n) << n;
    }
    void tamanhos() {
        QFETCH(int, n);
        const QIcon icone = iconeRavelo();
        QVERIFY(icone.availableSizes().contains(QSize(n, n)));
        const QImage img = imagem(icone, n);
        QCOMPARE(img.size(), QSize(n, n));
        QCOMPARE(qAlpha(img.pixel(0, 0)), 0);
        QCOMPARE(qAlpha(img.pixel(n / 2, n / 2)), 255);
        QVERIFY(img.pixelColor(n / 2, n / 2) != img.pixelColor(n / 2, n - n / 8));
    }

    // The application object gives every window the icon in place of the
    // toolkit's logo.
    void janelas() {
        const QImage esperado = imagem(iconeRavelo(), 32);
        QCOMPARE(imagem(QApplication::windowIcon(), 32), esperado);
        QWidget janela;
        janela.show();
        QCOMPARE(imagem(janela.windowIcon(), 32), esperado);
    }
};

RAVELO_TEST_MAIN(TesteIcone)
#include "tst_icone.moc"
