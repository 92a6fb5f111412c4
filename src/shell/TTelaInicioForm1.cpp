/*
 * Shows a fixed-size notice with two centred lines while the program starts. The constructor only
 * builds it; mostraJa places it and gets it painted before the event loop runs. The constructor
 * leaves the global pointer alone, so whoever creates the window sets it.
 */
#include "shell/TTelaInicioForm1.h"

#include <QApplication>
#include <QKeyEvent>
#include <QScreen>
#include <QVBoxLayout>

TTelaInicioForm1* TelaInicioForm1 = nullptr;

TTelaInicioForm1::TTelaInicioForm1(QWidget* parent)
    : QWidget(parent, Qt::SplashScreen | Qt::FramelessWindowHint) {
    setObjectName(QStringLiteral("TelaInicioForm1"));
    setWindowTitle(QStringLiteral("Tela Inicio"));
    setFixedSize(432, 93);
    setAutoFillBackground(true);

    Label1 = new QLabel(QStringLiteral("Ravelo Móveis e Decorações"), this);
    Label1->setObjectName(QStringLiteral("Label1"));
    QFont titulo(QStringLiteral("PosterBodoni BT"));
    // Where this face is not installed, the hint asks for a serif one in its place.
    titulo.setStyleHint(QFont::Serif);
    titulo.setPixelSize(27);
    Label1->setFont(titulo);
    QPalette verde = Label1->palette();
    verde.setColor(QPalette::WindowText, QColor(0, 128, 0));
    Label1->setPalette(verde);

    Label2 = new QLabel(QStringLiteral("Aguarde, iniciando o sistema..."), this);
    Label2->setObjectName(QStringLiteral("Label2"));
    QFont negrito = Label2->font();
    negrito.setBold(true);
    Label2->setFont(negrito);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(Label1, 0, Qt::AlignCenter);
    layout->addWidget(Label2, 0, Qt::AlignCenter);
}

void TTelaInicioForm1::mostraJa() {
    if (QScreen* tela = QGuiApplication::primaryScreen())
        move(tela->geometry().center() - rect().center());
    show();
    // Start-up work would hold back an ordinary paint, so the window is drawn at once and the
    // pending events are then handled.
    repaint();
    QApplication::processEvents();
}

void TTelaInicioForm1::keyPressEvent(QKeyEvent* event) {
    // Enter moves to the next control, like Tab; the key itself goes no further.
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        focusNextChild();
        event->accept();
        return;
    }
    QWidget::keyPressEvent(event);
}
