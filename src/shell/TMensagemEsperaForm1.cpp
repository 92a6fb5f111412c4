/*
 * Shows a frameless notice in the middle of the primary screen while the caller keeps the event
 * loop busy. The two free functions share one global guarded pointer: creating fills it, releasing
 * deletes what it holds, and destruction by any route empties it.
 */
#include "shell/TMensagemEsperaForm1.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QScreen>

#include <algorithm>

QPointer<TMensagemEsperaForm1> MensagemEsperaForm1;

TMensagemEsperaForm1::TMensagemEsperaForm1(QWidget* parent)
    : QWidget(parent, Qt::Window | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint) {
    setObjectName(QStringLiteral("MensagemEsperaForm1"));
    setWindowTitle(QStringLiteral("Mensagem em Espera"));
    setAttribute(Qt::WA_DeleteOnClose);
    setAutoFillBackground(true);
    QPalette ceu = palette();
    ceu.setColor(QPalette::Window, QColor(0xA6, 0xCA, 0xF0)); // sky blue
    setPalette(ceu);

    Label1 = new QLabel(QStringLiteral("Aguarde, realizando o processamento..."), this);
    Label1->setObjectName(QStringLiteral("Label1"));
    QFont fonte(QStringLiteral("Tahoma"));
    fonte.setStyleHint(QFont::SansSerif);
    fonte.setPixelSize(19);
    fonte.setBold(true);
    Label1->setFont(fonte);
    QPalette vermelho = Label1->palette();
    vermelho.setColor(QPalette::WindowText, Qt::red);
    Label1->setPalette(vermelho);

    auto* layout = new QHBoxLayout(this);
    layout->addWidget(Label1, 0, Qt::AlignCenter);
    // Designed at 392 x 48 for Tahoma; where another face stands in (wider
    // on most machines), the window grows to show the whole text.
    const QSize texto = layout->sizeHint();
    // The layout's hint includes its margins. A hint of 450 x 40 gives a window of 450 x 48.
    setFixedSize(std::max(392, texto.width()), std::max(48, texto.height()));
}

void CriaMensagemEspera() {
    // One notice at a time: a nested call replaces the outer notice, and the inner release leaves
    // the outer one nothing to delete.
    LiberaMensagemEspera();
    auto* janela = new TMensagemEsperaForm1;
    MensagemEsperaForm1 = janela;
    if (QScreen* tela = QGuiApplication::primaryScreen())
        janela->move(tela->geometry().center() - janela->rect().center());
    janela->show();
    // Painting waits for the event loop, which the caller is about to block, so pending events are
    // handled here. Other queued events run too, not just the paint.
    QApplication::processEvents();
}

void LiberaMensagemEspera() {
    delete MensagemEsperaForm1.data(); // null once it closed itself
}
