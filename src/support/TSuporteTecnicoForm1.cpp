#include "support/TSuporteTecnicoForm1.h"

#include "data/Configuracao.h"
#include "shell/BaixaEEspera.h"
#include "shell/Complementos.h"
#include "shell/ConexaoInternet.h"
#include "shell/Download.h"
#include "shell/TMensagemEsperaForm1.h"
#include "ui/Aplicacao.h"
#include "ui/Controles.h"
#include "ui/Dialogos.h"

#include <QCloseEvent>
#include <QDesktopServices>
#include <QFileInfo>
#include <QFrame>
#include <QLabel>
#include <QMouseEvent>
#include <QMutex>
#include <QPushButton>
#include <QScopeGuard>
#include <QUrl>
#include <memory>

TSuporteTecnicoForm1* SuporteTecnicoForm1 = nullptr;

namespace {

constexpr int kLargura = 207;
constexpr int kAltura = 137;

// Set while the installer is being fetched: the fetch waits by processing
// events, so a second press, or the window's close, can arrive meanwhile.
bool g_buscando = false;

const QString kConexaoRemota = QStringLiteral("Conexão Remota");

// Fetches the installer and returns what the download reported, empty when it
// reported nothing. The report arrives on the download's thread; it is read
// once the transfer has wholly ended (the end notice comes after it).
QString baixaInstalador() {
    struct Relato {
        QMutex trava;
        QString texto;
    };
    auto relato = std::make_shared<Relato>();
    ComponenteDownload& download = componenteDownload();
    const QMetaObject::Connection escuta = QObject::connect(
        &download, &ComponenteDownload::falhou, &download,
        [relato](const QString& texto) {
            QMutexLocker l(&relato->trava);
            relato->texto = texto;
        },
        Qt::DirectConnection);
    BaixaComplemento(Complemento::TeamViewer);
    while (download.ocupado())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
    QObject::disconnect(escuta);
    QMutexLocker l(&relato->trava);
    return relato->texto;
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

    // Centred lines, coloured and bold as drawn.
    const Qt::Alignment centro = Qt::AlignCenter;
    Label1 = rotulo(this, "Label1", QStringLiteral("Suporte Técnico"),
                    {.alinhamento = centro, .cor = Qt::blue});
    Label2 = rotulo(this, "Label2", QStringLiteral("Segunda à Sexta-Feira"),
                    {.alinhamento = centro, .cor = Qt::red});
    Label3 = rotulo(this, "Label3", QStringLiteral("das 9h às 12h e das 14h às 17h"),
                    {.alinhamento = centro, .cor = Qt::red, .negrito = true});
    Label4 = rotulo(this, "Label4", QStringLiteral("Tel.: 2804-5517"),
                    {.alinhamento = centro, .cor = Qt::blue});
    Label5 = rotulo(this, "Label5", QStringLiteral("Clique aqui para enviar um e-mail"),
                    {.alinhamento = centro, .negrito = true});
    Label5->setCursor(Qt::PointingHandCursor);
    Label5->installEventFilter(this);
    // The address itself, to be copied when no mail program opens.
    EnderecoEmail =
        rotulo(this, "EnderecoEmail", configuracao::emailSuporte(), {.alinhamento = centro});
    EnderecoEmail->setTextInteractionFlags(Qt::TextSelectableByMouse |
                                           Qt::TextSelectableByKeyboard);
    EnderecoEmail->setCursor(Qt::IBeamCursor);

    SpeedButton1 =
        botao(this, "SpeedButton1", QStringLiteral("Conexão Remota"), {.foco = Qt::NoFocus});
    SpeedButton1->setFlat(true);
    QFont negrito = SpeedButton1->font();
    negrito.setBold(true);
    SpeedButton1->setFont(negrito);

    int largura = kLargura;
    for (QLabel* l : {Label1, Label2, Label3, Label4, Label5, EnderecoEmail})
        largura = qMax(largura, l->fontMetrics().horizontalAdvance(l->text()) + 16);
    const int linha = qMax(18, Label1->fontMetrics().height() + 2);
    int topo = 9;
    for (QLabel* l : {Label1, Label2, Label3, Label4, Label5, EnderecoEmail}) {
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
    // The user's mail program opens a new message. Where none can be opened
    // the user is told, with the address to write to by other means.
    const QString endereco = configuracao::emailSuporte();
    if (!QDesktopServices::openUrl(QUrl(QStringLiteral("mailto:") + endereco)))
        dialogos::mensagem(
            QStringLiteral("Não foi possível abrir o programa de e-mail deste computador.\n\n"
                           "Escreva para o suporte no endereço %1 (ele pode ser copiado da "
                           "janela \"Suporte Técnico\").")
                .arg(endereco));
}

void TSuporteTecnicoForm1::SpeedButton1Click() {
    // A press while this fetch runs is refused: one fetch, one release of the
    // wait window.
    if (g_buscando)
        return;
    const QString arquivo = arquivoComplemento(Complemento::TeamViewer);
    const QString chave = QStringLiteral("Digest/") + nomeComplemento(Complemento::TeamViewer);
    const QString esperado = configuracao::digestPrograma(nomeComplemento(Complemento::TeamViewer));
    // Downloaded code never runs unchecked: without the expected digest nothing
    // could start, so nothing is fetched either.
    if (esperado.isEmpty()) {
        dialogos::mensagem(
            QStringLiteral("A %1 não pode ser iniciada: o código de verificação do instalador "
                           "não está configurado, e um programa baixado só é executado depois "
                           "de conferido.\n\nPeça ao suporte o código SHA-256 do instalador e "
                           "grave-o na chave %2 do arquivo de configurações %3.")
                .arg(kConexaoRemota, chave, configuracao::arquivo()));
        return;
    }
    if (!QFileInfo::exists(arquivo)) {
        QString relato;
        {
            g_buscando = true;
            const auto fim = qScopeGuard([] { g_buscando = false; });
            MensagemEspera espera;
            relato = baixaInstalador();
        }
        if (!QFileInfo::exists(arquivo)) {
            const QString motivo =
                InternetConectada()
                    ? QStringLiteral("Não foi possível baixar o instalador da %1. Tente de novo "
                                     "mais tarde.")
                          .arg(kConexaoRemota)
                    : QStringLiteral("Este computador está sem conexão com a Internet: não foi "
                                     "possível baixar o instalador da %1. Verifique a conexão "
                                     "e tente de novo.")
                          .arg(kConexaoRemota);
            dialogos::mensagem(relato.isEmpty() ? motivo
                                                : motivo + QStringLiteral("\n\n") + relato);
            return;
        }
    }
    // Checked by its digest before the start; a file that fails is deleted so
    // the next press fetches it again.
    const QString obtido = digestSha256(arquivo);
    if (obtido != esperado) {
        ExecutaComplemento(Complemento::TeamViewer); // deletes it, starts nothing
        dialogos::mensagem(
            QStringLiteral("O instalador da %1 não confere com o código de verificação "
                           "configurado e foi apagado sem ser executado (pode ter chegado "
                           "incompleto ou alterado). O próximo clique o baixa de novo.\n\n"
                           "SHA-256 esperado: %2\nSHA-256 do arquivo: %3")
                .arg(kConexaoRemota, esperado,
                     obtido.isEmpty() ? QStringLiteral("(ilegível)") : obtido));
        return;
    }
    if (!ExecutaComplemento(Complemento::TeamViewer))
        dialogos::mensagem(QStringLiteral("Não foi possível iniciar o instalador da %1 (%2).")
                               .arg(kConexaoRemota, arquivo));
}
