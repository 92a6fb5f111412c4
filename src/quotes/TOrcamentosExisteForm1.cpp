/*
 * Shows the stored quotes held in MD->Query2 in a small window over the quote wizard and acts on
 * the current row. Selecting a quote copies its number, date, total and description into the
 * wizard, loads its items into the wizard's working tables and closes the window. The other
 * buttons delete the quote, open its PDF or just close the list, which leaves the wizard on a new
 * quote. One global pointer keeps the window single, and it is cleared as soon as the window
 * closes. The wizard has to run the query and prepare its working tables before it calls abre().
 */
#include "quotes/TOrcamentosExisteForm1.h"

#include "data/MD.h"
#include "quotes/AberturaPdf.h"
#include "quotes/CargaOrcamento.h"
#include "quotes/ExclusaoOrcamento.h"
#include "quotes/FormatoNumeros.h"
#include "quotes/GradesOrcamento.h"
#include "quotes/TOrcamentosForm1.h"
#include "ui/Aplicacao.h"
#include "ui/CaixasTexto.h"
#include "ui/Controles.h"
#include "ui/Dialogos.h"
#include "ui/GradeDados.h"

#include <QApplication>
#include <QCloseEvent>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScreen>
#include <QStatusBar>
#include <QVBoxLayout>

// The one list window, or null. Set in abre() and cleared in closeEvent() and in the destructor,
// whichever comes first.
TOrcamentosExisteForm1* OrcamentosExisteForm1 = nullptr;

namespace {

// Whether the quote is still stored (the client registry may have deleted it
// while the list was open).
bool orcamentoGravado(int numero) {
    // A query of its own, so that the check leaves the list's rows and current row in MD->Query2
    // alone.
    db::Query q;
    q.setSql({QStringLiteral("SELECT * FROM Orcamento WHERE (NumeroOrc) = :Par0")});
    q.setPar0(numero);
    q.open();
    return !q.isEmpty();
}

} // namespace

void TOrcamentosExisteForm1::abre(TOrcamentosForm1* assistente) {
    // An open list needs no second window: its grid is bound to MD->Query2, the query the wizard
    // runs again for each client.
    if (OrcamentosExisteForm1)
        return;
    auto* janela = new TOrcamentosExisteForm1(assistente);
    OrcamentosExisteForm1 = janela;
    janela->show();
    janela->raise();
    janela->activateWindow();
}

// m_assistente is a QPointer, so it turns null if the wizard is destroyed first; the handlers test
// it before use.
TOrcamentosExisteForm1::TOrcamentosExisteForm1(TOrcamentosForm1* assistente)
    // Over the wizard's top-level window, so it stays in front of the application.
    : QWidget(assistente ? assistente->window() : nullptr,
              Qt::Tool | Qt::WindowStaysOnTopHint | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                  Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint),
      m_assistente(assistente) {
    setObjectName(QStringLiteral("OrcamentosExisteForm1"));
    setWindowTitle(QStringLiteral("Orçamento(s) em Aberto"));
    // The window frees itself after closing, so nobody else may delete it or keep a plain pointer
    // to it.
    setAttribute(Qt::WA_DeleteOnClose);

    auto* raiz = new QVBoxLayout(this);
    raiz->setContentsMargins(4, 4, 4, 0);
    DBGrid1 = new GradeDados(this);
    DBGrid1->setObjectName(QStringLiteral("DBGrid1"));
    // The grid takes the address of MD's query, so MD has to exist before this window is created.
    DBGrid1->setDataSet(
        &MD->Query2, {{QStringLiteral("NumeroOrc"), QStringLiteral("N° Orçam."), Qt::AlignCenter},
                      {QStringLiteral("Nome"), QStringLiteral("Nome")},
                      {QStringLiteral("DataOrc"), QStringLiteral("Emissão"), Qt::AlignCenter},
                      {QStringLiteral("TotalGeral"), QStringLiteral("Total Geral"),
                       Qt::AlignRight | Qt::AlignVCenter}});
    // Several rows can be highlighted; every action uses the current one.
    DBGrid1->setSelectionMode(QAbstractItemView::ExtendedSelection);
    defineLarguras(DBGrid1, {9, 32, 11, 12});
    // Column 3, counted from 0, is TotalGeral; the index has to follow any change in the column
    // order above.
    preparaGradeOrcamento(DBGrid1, {3});
    raiz->addWidget(DBGrid1, 1);

    SpeedButton3 = botao(this, "SpeedButton3", QStringLiteral("&Excluir Selecionado"));
    BotaoAbrePdf = botao(this, "BotaoAbrePdf", QStringLiteral("Abrir &PDF"));
    BotaoAbrePdf->setToolTip(
        QStringLiteral("Abre o PDF do orçamento selecionado no visualizador do sistema"));
    SpeedButton2 = botao(this, "SpeedButton2", QStringLiteral("&Novo"));
    SpeedButton1 = botao(this, "SpeedButton1", QStringLiteral("&Selecione"));
    auto* botoes = new QHBoxLayout;
    botoes->addWidget(SpeedButton3);
    botoes->addWidget(BotaoAbrePdf);
    botoes->addStretch();
    botoes->addWidget(SpeedButton2);
    botoes->addWidget(SpeedButton1);
    raiz->addLayout(botoes);
    StatusBar1 = barraStatus(this);
    raiz->addWidget(StatusBar1);

    resize(499, 547);
    if (QScreen* tela = QGuiApplication::primaryScreen()) {
        QRect r(QPoint(0, 0), frameGeometry().size());
        r.moveCenter(tela->availableGeometry().center());
        move(r.topLeft());
    }

    connect(SpeedButton1, &QPushButton::clicked, this,
            trata(this, &TOrcamentosExisteForm1::SpeedButton1Click));
    connect(SpeedButton2, &QPushButton::clicked, this,
            trata(this, &TOrcamentosExisteForm1::SpeedButton2Click));
    connect(SpeedButton3, &QPushButton::clicked, this,
            trata(this, &TOrcamentosExisteForm1::SpeedButton3Click));
    connect(BotaoAbrePdf, &QPushButton::clicked, this,
            trata(this, &TOrcamentosExisteForm1::BotaoAbrePdfClick));
}

TOrcamentosExisteForm1::~TOrcamentosExisteForm1() {
    // The comparison matters: this window is destroyed some time after it closes, and by then the
    // pointer may already name a newer list.
    if (OrcamentosExisteForm1 == this)
        OrcamentosExisteForm1 = nullptr;
}

void TOrcamentosExisteForm1::closeEvent(QCloseEvent* event) {
    if (OrcamentosExisteForm1 == this)
        OrcamentosExisteForm1 = nullptr; // the next list can be created at once
    QWidget::closeEvent(event);
}

void TOrcamentosExisteForm1::SpeedButton1Click() {
    db::Query& lista = MD->Query2;
    TOrcamentosForm1* f = m_assistente;
    // The wizard may be gone, or the list closed or emptied, since the window was shown; in those
    // cases the click does nothing.
    if (!f || !lista.active() || lista.isEmpty())
        return;
    const int numero = lista.fieldByName(QStringLiteral("NumeroOrc")).asInteger();
    // The grid may still show a quote that has been deleted meanwhile. The list is then read again
    // and the wizard stays as it was.
    if (!orcamentoGravado(numero)) {
        lista.refresh();
        dialogos::mensagem(QStringLiteral("O orçamento n° %1 não existe mais.").arg(numero));
        return;
    }
    // Set before MostraStatus(), which builds the status text from this number and enables the PDF
    // button when it is above 0.
    f->NumeroOrcAtual = numero;
    f->MaskEdit1->setText(lista.fieldByName(QStringLiteral("DataOrc")).asString());
    f->Edit2->setText(formataValor(lista.fieldByName(QStringLiteral("TotalGeral")).asFloat()));
    // Appended, so text already typed in the memo stays above the stored description.
    f->Memo1->appendPlainText(servicoGravado(numero));
    f->MostraStatus();
    // On the last page AVANÇAR stays off: there is no page after it.
    if (f->PaginaAtual < 5)
        f->SpeedButton2->setEnabled(!f->Edit2->text().isEmpty());
    // The window keeps painting; what the user does waits for the load.
    carregaItensOrcamento(numero, f->tabelasTrabalho(), [] {
        // Without user input no click can reach the wizard or this list halfway through the load,
        // while paint events still get through.
        QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    });
    // Comes last, so the list stays open if the load throws.
    close();
}

void TOrcamentosExisteForm1::SpeedButton2Click() {
    // Nothing to copy: the wizard has already set NumeroOrcAtual to 0, which stands for a new
    // quote.
    close();
}

void TOrcamentosExisteForm1::SpeedButton3Click() {
    if (!dialogos::confirma(QStringLiteral(
            "Esta ação excluirá permanentemente o orçamento selecionado. Deseja continuar?")))
        return;
    excluiOrcamentoAtual();
}

void TOrcamentosExisteForm1::BotaoAbrePdfClick() {
    db::Query& lista = MD->Query2;
    if (!lista.active() || lista.isEmpty())
        return;
    abrePdfOrcamento(lista.fieldByName(QStringLiteral("NumeroOrc")).asInteger());
}
