#include "support/TSuporteTecnicoForm1.h"

#include "data/Configuracao.h"
#include "shell/Complementos.h"
#include "shell/TMensagemEsperaForm1.h"
#include "support/ModuloSuporte.h"
#include "ui/Aplicacao.h"

#include <QCloseEvent>
#include <QDesktopServices>
#include <QFileInfo>
#include <QFrame>
#include <QLabel>
#include <QMouseEvent>
#include <QPushButton>
#include <QScopeGuard>
#include <QUrl>

TSuporteTecnicoForm1* SuporteTecnicoForm1 = nullptr;

void registraModuloSuporte() {
    registraModulo(5, {[]() -> QWidget* {
                           return SuporteTecnicoForm1 ? SuporteTecnicoForm1->janela() : nullptr;
                       },
                       [] { abreJanela(SuporteTecnicoForm1); }});
}

namespace {

constexpr int kLargura = 207;
constexpr int kAltura = 137;

// Set while the installer is being fetched: the fetch waits by processing
// events, so a second press, or the window's close, can arrive meanwhile.
bool g_buscando = false;

QLabel* rotulo(QWidget* pai, const char* nome, const QString& texto, const QColor& cor,
               bool negrito) {
    auto* l = new QLabel(texto, pai);
    l->setObjectName(QLatin1String(nome));
    l->setAlignment(Qt::AlignCenter);
    if (cor.isValid()) {
        QPalette p = l->palette();
        p.setColor(QPalette::WindowText, cor);
        l->setPalette(p);
    }
    if (negrito) {
        QFont f = l->font();
        f.setBold(true);
        l->setFont(f);
    }
    return l;
}

} // namespace

TSuporteTecnicoForm1::TSuporteTecnicoForm1(QWidget* parent) : JanelaModulo(parent) {
    setObjectName(QStringLiteral("SuporteTecnicoForm1"));
    setWindowTitle(QStringLiteral("Suporte Técnico"));
    // No key preview and no menu: Esc does nothing here.
    defineFechaComEsc(false);
    // The designed 8-point face; texts are never cut, should the system's
    // face be wider than the designed one the window widens to fit them.
    QFont fonte = font();
    fonte.setFamilies(
        {QStringLiteral("Tahoma"), QStringLiteral("Liberation Sans"), fonte.family()});
    fonte.setPixelSize(11);
    setFont(fonte);

    Bevel2 = new QFrame(this);
    Bevel2->setObjectName(QStringLiteral("Bevel2"));
    Bevel2->setFrameStyle(QFrame::Box | QFrame::Sunken);

    Label1 = rotulo(this, "Label1", QStringLiteral("Suporte Técnico"), Qt::blue, false);
    Label2 = rotulo(this, "Label2", QStringLiteral("Segunda à Sexta-Feira"), Qt::red, false);
    Label3 =
        rotulo(this, "Label3", QStringLiteral("das 9h às 12h e das 14h às 17h"), Qt::red, true);
    Label4 = rotulo(this, "Label4", QStringLiteral("Tel.: 2804-5517"), Qt::blue, false);
    Label5 = rotulo(this, "Label5", QStringLiteral("Clique aqui para enviar um e-mail"), {}, true);
    Label5->setCursor(Qt::PointingHandCursor);
    Label5->installEventFilter(this);

    SpeedButton1 = new QPushButton(QStringLiteral("Conexão Remota"), this);
    SpeedButton1->setObjectName(QStringLiteral("SpeedButton1"));
    SpeedButton1->setFlat(true);
    SpeedButton1->setFocusPolicy(Qt::NoFocus);
    SpeedButton1->setAutoDefault(false);
    QFont negrito = SpeedButton1->font();
    negrito.setBold(true);
    SpeedButton1->setFont(negrito);

    int largura = kLargura;
    for (QLabel* l : {Label1, Label2, Label3, Label4, Label5})
        largura = qMax(largura, l->fontMetrics().horizontalAdvance(l->text()) + 16);
    const int linha = qMax(18, Label1->fontMetrics().height() + 2);
    int topo = 9;
    for (QLabel* l : {Label1, Label2, Label3, Label4, Label5}) {
        l->setGeometry(4, topo, largura - 8, linha);
        topo += linha;
    }
    const int fimMoldura = topo + 5;
    Bevel2->setGeometry(4, 4, largura - 8, fimMoldura - 4);
    SpeedButton1->setGeometry(4, fimMoldura + 4, largura - 8, 25);
    m_tamanho = QSize(largura, qMax(kAltura, SpeedButton1->geometry().bottom() + 5));
    resize(m_tamanho);

    connect(SpeedButton1, &QPushButton::clicked, this,
            trata(this, &TSuporteTecnicoForm1::SpeedButton1Click));
}

TSuporteTecnicoForm1::~TSuporteTecnicoForm1() {
    encerra();
}

bool TSuporteTecnicoForm1::buscandoInstalador() {
    return g_buscando;
}

void TSuporteTecnicoForm1::FormShow() {
    posiciona(5, 5);
    // The client area is the designed one; the frame adds its own borders.
    if (QWidget* m = moldura())
        redimensiona(m_tamanho.width() + m->width() - width(),
                     m_tamanho.height() + m->height() - height());
}

void TSuporteTecnicoForm1::closeEvent(QCloseEvent* event) {
    // The press that is fetching still runs on this window's behalf; it ends
    // within the download's time limit, and the window can close after that.
    if (g_buscando) {
        event->ignore();
        return;
    }
    JanelaModulo::closeEvent(event);
}

bool TSuporteTecnicoForm1::eventFilter(QObject* objeto, QEvent* event) {
    if (objeto == Label5 && event->type() == QEvent::MouseButtonRelease &&
        static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton &&
        Label5->rect().contains(static_cast<QMouseEvent*>(event)->position().toPoint())) {
        protegido([this] { Label5Click(); });
        return true;
    }
    return JanelaModulo::eventFilter(objeto, event);
}

void TSuporteTecnicoForm1::Label5Click() {
    // The user's mail program opens a new message; whether one is registered
    // is not looked at.
    QDesktopServices::openUrl(QUrl(QStringLiteral("mailto:") + configuracao::emailSuporte()));
}

void TSuporteTecnicoForm1::SpeedButton1Click() {
    // A press while this fetch runs is refused: one fetch, one release of the
    // wait window.
    if (g_buscando)
        return;
    if (!QFileInfo::exists(arquivoComplemento(Complemento::TeamViewer))) {
        g_buscando = true;
        const auto fim = qScopeGuard([] { g_buscando = false; });
        MensagemEspera espera;
        BaixaComplemento(Complemento::TeamViewer);
    }
    // Checked by its digest before the start; a file that fails is deleted so
    // the next press fetches it again.
    ExecutaComplemento(Complemento::TeamViewer);
}
