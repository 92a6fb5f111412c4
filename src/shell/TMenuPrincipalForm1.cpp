/*
 * Runs the main window: it prepares the data root, loads the tree menu from a text file and turns
 * clicks on the tree into module windows in the MDI area. A node's display position is the key
 * into the table filled by registraModulo. The count from janelasAbertas steers much of the rest:
 * whether a click may open a module, whether focus is highlighted, whether leaving asks first and
 * whether closing is refused. The picture is placed in client-area coordinates and follows the
 * layout through an event filter. FormCreate runs inside the constructor, FormShow at the first
 * show.
 */
#include "shell/TMenuPrincipalForm1.h"

#include "ArquivosPrivados.h"

#include "data/Caminhos.h"
#include "data/Configuracao.h"
#include "data/MD.h"
#include "db/Connection.h"
#include "shell/ArquivoMenu.h"
#include "shell/BaixaEEspera.h"
#include "shell/Complementos.h"
#include "shell/ConexaoInternet.h"
#include "shell/DestaqueFoco.h"
#include "shell/GeometriaJanela.h"
#include "shell/JanelaModulo.h"
#include "ui/Aplicacao.h"
#include "ui/Controles.h"
#include "ui/Dialogos.h"

#include <QApplication>
#include <QCloseEvent>
#include <QDir>
#include <QFile>
#include <QHBoxLayout>
#include <QHostInfo>
#include <QMdiSubWindow>
#include <QMenuBar>
#include <QScreen>
#include <QTimer>
#include <QTreeWidgetItemIterator>
#include <QWindow>

TMenuPrincipalForm1* MenuPrincipalForm1 = nullptr;

namespace {
constexpr int kLarguraArvore = 200;
const QRect kAreaImagemProjetada(206, 8, 105, 105);
const QString kDownloadMenu = QStringLiteral("/Complementos/Ravelo/Configuracoes.txt");
} // namespace

QString ConexaoBanco::pasta() const {
    return db::Connection::folder(alias);
}

QString ClienteTcp::nomeLocal() const {
    return QHostInfo::localHostName();
}

TMenuPrincipalForm1::TMenuPrincipalForm1(QWidget* parent)
    : QMainWindow(parent, Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                              Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint |
                              Qt::WindowCloseButtonHint) {
    // The first window made claims the global pointer, and the destructor clears it only if it is
    // still its own, so a second instance disturbs nothing.
    if (!MenuPrincipalForm1)
        MenuPrincipalForm1 = this;
    setObjectName(QStringLiteral("MenuPrincipalForm1"));
    setWindowTitle(QStringLiteral("Menu Principal"));

    Arquivo1 = menuBar()->addMenu(QStringLiteral("&Arquivo"));
    Arquivo1->setObjectName(QStringLiteral("Arquivo1"));
    Sair1 = Arquivo1->addAction(QStringLiteral("&Sair"));
    Sair1->setObjectName(QStringLiteral("Sair1"));
    Sair1->setShortcut(QKeySequence(Qt::ALT | Qt::Key_F4));
    connect(Sair1, &QAction::triggered, this, [this] { protegido([this] { Sair1Click(); }); });

    auto* cliente = new QWidget(this);
    auto* layout = new QHBoxLayout(cliente);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    TreeView1 = new QTreeWidget(cliente);
    TreeView1->setObjectName(QStringLiteral("TreeView1"));
    TreeView1->setFixedWidth(kLarguraArvore);
    TreeView1->setIndentation(19);
    TreeView1->setHeaderHidden(true);
    TreeView1->setColumnCount(1);
    // Nodes can be edited until a menu has loaded without error; FormCreate then turns editing
    // off.
    TreeView1->setEditTriggers(QAbstractItemView::SelectedClicked |
                               QAbstractItemView::EditKeyPressed);
    connect(TreeView1, &QTreeWidget::itemClicked, this,
            [this] { protegido([this] { TreeView1Click(); }); });
    layout->addWidget(TreeView1);

    MdiArea1 = new QMdiArea(cliente);
    MdiArea1->setObjectName(QStringLiteral("MdiArea1"));
    MdiArea1->setFrameShape(QFrame::NoFrame);
    MdiArea1->setBackground(Qt::white);
    layout->addWidget(MdiArea1, 1);
    setCentralWidget(cliente);
    defineAreaPrincipal(MdiArea1);

    // The picture sits behind the module windows, in the MDI area's surface.
    Image1 = new QLabel(MdiArea1->viewport());
    Image1->setObjectName(QStringLiteral("Image1"));
    Image1->setAlignment(Qt::AlignCenter);
    Image1->setAttribute(Qt::WA_TransparentForMouseEvents);
    Image1->lower();
    // The picture's place is given in the client area's coordinates: it is
    // placed again whenever the layout moves or resizes the MDI area.
    MdiArea1->installEventFilter(this);

    StatusBar1 = barraStatus(this);
    setStatusBar(StatusBar1);

    ListBox1 = new QListWidget(this);
    ListBox1->setObjectName(QStringLiteral("ListBox1"));
    ListBox1->hide();

    // In milliseconds: the first tick comes a minute after construction, not at once.
    Timer1.setInterval(60000);
    connect(&Timer1, &QTimer::timeout, this, [this] { protegido([this] { Timer1Timer(); }); });
    Timer1.start();

    Download1 = &componenteDownload();

    QPalette branco = palette();
    branco.setColor(QPalette::Window, Qt::white);
    setPalette(branco);

    posicionaImagem(kAreaImagemProjetada);
    // Comes last because it uses the tree, the MDI area and the picture made above.
    FormCreate();
}

TMenuPrincipalForm1::~TMenuPrincipalForm1() {
    // Tearing down the widgets moves the focus; this half-destroyed window
    // must not hear of it.
    disconnect(m_foco);
    if (MenuPrincipalForm1 == this)
        MenuPrincipalForm1 = nullptr;
}

void TMenuPrincipalForm1::FormCreate() {
    m_foco = connect(qApp, &QApplication::focusChanged, this,
                     trata(this, &TMenuPrincipalForm1::FocusChanged));

    if (QScreen* tela = QGuiApplication::primaryScreen()) {
        // Kept as the size of the whole window, frame included, because the frame is not known
        // yet; ajustaAMoldura takes it off later. Without a screen it stays null and that step
        // does nothing.
        m_geometria = geometriaJanelaPrincipal(tela->geometry(), tela->availableGeometry());
        move(m_geometria.topLeft());
        setFixedSize(m_geometria.size());
    }

    // The order guarantees each folder's parent; the data root holds the
    // firm's clients, so what is made here is its user's only.
    for (const QString& pasta : caminhos::pastasRaiz())
        criaPastaPrivada(pasta);

    setWindowState(windowState() & ~(Qt::WindowMinimized | Qt::WindowMaximized));

    // After the folders, which the downloads are written to, and before carregaMenu, so a new menu
    // is used in this same start.
    if (InternetConectada())
        atualizaArquivos();

    // After a failed load the nodes stay editable and the picture keeps its designed place.
    if (!carregaMenu())
        return;
    TreeView1->setEditTriggers(QAbstractItemView::NoEditTriggers);

    m_imagemAoLadoDaArvore = true;
    disponhaImagem();
}

void TMenuPrincipalForm1::disponhaImagem() {
    // Layouts normally wait for the event loop. Activating them now, the window's first and then
    // the central widget's inside it, gives the tree its real size before retanguloImagem reads
    // it.
    layout()->activate();
    centralWidget()->layout()->activate();
    posicionaImagem(retanguloImagem());
}

// The designed place; once the tree is loaded, the area beside the tree: as
// high as the tree, to the window's right edge.
QRect TMenuPrincipalForm1::retanguloImagem() const {
    if (!m_imagemAoLadoDaArvore)
        return kAreaImagemProjetada;
    // With a window 1000 wide and the tree at 200, the picture starts at 201 and is 790 wide.
    return QRect(TreeView1->width() + 1, 0, width() - TreeView1->width() - 10, TreeView1->height());
}

bool TMenuPrincipalForm1::eventFilter(QObject* objeto, QEvent* evento) {
    if (objeto == MdiArea1 && Image1 &&
        (evento->type() == QEvent::Move || evento->type() == QEvent::Resize))
        posicionaImagem(retanguloImagem());
    // The move or resize is only observed; passing it on lets the MDI area still handle it.
    return QMainWindow::eventFilter(objeto, evento);
}

void TMenuPrincipalForm1::atualizaArquivos() {
    // The menu file already there stays until a new one has arrived whole.
    BaixaEEspera(kDownloadMenu, caminhos::arquivoMenu());
    // The menu is requested on each on-line start, but a companion program only when its file is
    // absent.
    for (Complemento c : {Complemento::Backup, Complemento::Orcamento})
        if (!QFile::exists(arquivoComplemento(c)))
            BaixaComplemento(c);
}

bool TMenuPrincipalForm1::carregaMenu() {
    TreeView1->clear();
    const ArquivoMenu arquivo = leArquivoMenu(caminhos::arquivoMenu());
    // For depths 0, 1, 1, 0 the list goes [A], [A, B], [A, C], [D]: B and C both hang from A, and
    // D starts a new root. A depth may exceed the one before it by at most one, since the parent
    // must already be in the list.
    QList<QTreeWidgetItem*> ultimos; // last node made at each depth
    for (const NoMenu& no : arquivo.leitura.nos) {
        QTreeWidgetItem* item = no.nivel == 0 ? new QTreeWidgetItem(TreeView1)
                                              : new QTreeWidgetItem(ultimos.at(no.nivel - 1));
        item->setText(0, no.texto);
        item->setFlags(item->flags() | Qt::ItemIsEditable);
        ultimos.resize(no.nivel);
        ultimos.append(item);
    }
    // Checked after the nodes are made, so those delivered along with an error remain in the tree.
    if (!arquivo.leitura.erro.isEmpty()) {
        dialogos::erro(arquivo.leitura.erro);
        return false;
    }
    return true;
}

void TMenuPrincipalForm1::posicionaImagem(const QRect& area) {
    // The picture is a child of the viewport, while the area is given from the central widget's
    // corner. With the viewport starting at x 200, the designed x of 206 becomes 6.
    const QPoint noVisor = MdiArea1->viewport()->mapFrom(centralWidget(), area.topLeft());
    Image1->setGeometry(QRect(noVisor, area.size()));
}

QRect TMenuPrincipalForm1::areaImagem() const {
    return QRect(Image1->mapTo(centralWidget(), QPoint(0, 0)), Image1->size());
}

QTreeWidgetItem* TMenuPrincipalForm1::noDaPosicao(int posicao) const {
    if (posicao < 0)
        return nullptr;
    int i = 0;
    // The iterator visits a node before its children and includes collapsed ones, so expanding a
    // branch does not shift positions. For A with child B, followed by C, the positions are 0, 1
    // and 2; past the end the result is null.
    for (QTreeWidgetItemIterator it(TreeView1); *it; ++it, ++i)
        if (i == posicao)
            return *it;
    return nullptr;
}

int TMenuPrincipalForm1::janelasAbertas() const {
    // Starts at one for this window. Module windows are children of the MDI area and not top-level
    // widgets, so the two loops count different windows: one module and one visible dialog give 3.
    int n = 1;
    // Tests isHidden and not isVisible, so a sub-window still counts while the main window itself
    // is off screen.
    for (QMdiSubWindow* sub : MdiArea1->subWindowList())
        if (!sub->isHidden())
            ++n;
    for (QWidget* w : QApplication::topLevelWidgets()) {
        if (w == this || !w->isVisible())
            continue;
        switch (w->windowType()) {
        case Qt::Window:
        case Qt::Dialog:
        case Qt::Tool:
        case Qt::Sheet:
            ++n;
            break;
        default:
            break; // menus, tooltips, the splash
        }
    }
    return n;
}

namespace {
void trazParaFrente(QWidget* janela) {
    if (auto* modulo = qobject_cast<JanelaModulo*>(janela)) {
        modulo->trazParaFrente();
        return;
    }
    // The widget may be the content of a sub-window; the frame around it is what the MDI area can
    // activate.
    if (auto* sub = qobject_cast<QMdiSubWindow*>(janela->parentWidget()))
        janela = sub;
    if (auto* sub = qobject_cast<QMdiSubWindow*>(janela); sub && sub->mdiArea())
        sub->mdiArea()->setActiveSubWindow(sub);
    janela->raise();
    janela->activateWindow();
}
} // namespace

void TMenuPrincipalForm1::TreeView1Click() {
    // These are the positions the dispatch table covers; a click on a node further down only loses
    // its selection.
    for (int posicao = 0; posicao <= 5; ++posicao) {
        QTreeWidgetItem* no = noDaPosicao(posicao);
        if (!no || !no->isSelected())
            continue;
        if (const EntradaModulo* modulo = moduloDaPosicao(posicao)) {
            QWidget* aberta = modulo->janelaAberta ? modulo->janelaAberta() : nullptr;
            // An open window comes to the front whatever else is open. A new one is created only
            // when the count is 1, that is, with just the main window there; otherwise the click
            // opens nothing.
            if (aberta)
                trazParaFrente(aberta);
            else if (janelasAbertas() == 1 && modulo->abre)
                modulo->abre();
        }
        no->setSelected(false);
    }
    // NoUpdate drops the current node without selecting anything, and the next line clears what is
    // left, so the same node can be clicked again.
    TreeView1->setCurrentItem(nullptr, 0, QItemSelectionModel::NoUpdate);
    TreeView1->clearSelection();
}

void TMenuPrincipalForm1::Sair1Click() {
    // Ends without the close query and without asking the open windows; what
    // they hold unsaved (a quote being typed) is lost, so the user says so first.
    if (janelasAbertas() > 1 &&
        !dialogos::confirma(
            QStringLiteral("Há formulários abertos e o que não foi gravado neles será perdido. "
                           "Deseja sair do aplicativo assim mesmo?")))
        return;
    QCoreApplication::exit(0);
}

void TMenuPrincipalForm1::FocusChanged(QWidget* /*anterior*/, QWidget* novo) {
    const bool variasJanelas = janelasAbertas() > 1;
    // The old control is restored before the new one is painted. If both lead to the same
    // highlighted control, it therefore ends up highlighted.
    if (m_controleAnterior && variasJanelas)
        if (QWidget* c = controleDestacavel(m_controleAnterior))
            pintaFundo(c, false);
    if (novo && variasJanelas)
        if (QWidget* c = controleDestacavel(novo))
            pintaFundo(c, true);
    // Remembered even when nothing was painted, so the next change knows which control was left.
    m_controleAnterior = novo;
}

void TMenuPrincipalForm1::adicionaTarefaMinuto(std::function<void()> tarefa) {
    // Tasks run in the order they were added, starting with the next tick, and stay for the
    // window's lifetime.
    m_tarefasMinuto.push_back(std::move(tarefa));
}

void TMenuPrincipalForm1::Timer1Timer() {
    // Each task on its own: one that fails must not keep the others from running.
    for (const auto& tarefa : m_tarefasMinuto)
        protegido(tarefa);
}

void TMenuPrincipalForm1::FormShow() {
    if (MD)
        MD->TbConfigBackup.open();
    // Without the file the label stays empty. The pixmap is shown at its own size, centred in
    // whatever area the label is given.
    const QString imagem = configuracao::imagemMenu();
    if (QFile::exists(imagem))
        Image1->setPixmap(QPixmap(imagem));
}

bool TMenuPrincipalForm1::FormCloseQuery() {
    // Stricter than Sair1Click, which lets the user confirm: here any other counted window refuses
    // the close.
    if (janelasAbertas() > 1) {
        dialogos::mensagem(
            QStringLiteral("Feche todas os formulários antes de fechar este aplicativo!"));
        return false;
    }
    return true;
}

void TMenuPrincipalForm1::FormClose() {
    if (MD)
        MD->TbConfigBackup.close();
}

void TMenuPrincipalForm1::showEvent(QShowEvent* event) {
    QMainWindow::showEvent(event);
    // A spontaneous show comes from the window system, for example on restoring a minimised
    // window, and must not run FormShow again.
    if (m_mostrada || event->spontaneous())
        return;
    m_mostrada = true;
    protegido([this] { FormShow(); });
    // The window manager adds its frame after the window is mapped.
    QTimer::singleShot(250, this, [this] { ajustaAMoldura(); });
}

// The computed size is the whole window's; under a window manager that draws
// a title bar and borders, the client area gives up their room so the window
// still ends at the taskbar.
void TMenuPrincipalForm1::ajustaAMoldura() {
    // No native window or no frame gives null margins, and the size set in FormCreate is already
    // right.
    const QMargins moldura = windowHandle() ? windowHandle()->frameMargins() : QMargins();
    if (m_geometria.isNull() || moldura.isNull())
        return;
    // Worked out from the stored size, not the current one, so a repeated call does not shrink the
    // window further. For 1280 x 1000 with a 30-pixel title bar and 4-pixel borders, the client
    // area becomes 1272 x 966. The move below places the frame's corner.
    setFixedSize(m_geometria.width() - moldura.left() - moldura.right(),
                 m_geometria.height() - moldura.top() - moldura.bottom());
    move(m_geometria.topLeft());
    disponhaImagem();
}

void TMenuPrincipalForm1::closeEvent(QCloseEvent* event) {
    // Starts as false, so a query that ends in an error keeps the window open.
    bool fecha = false;
    protegido([&] { fecha = FormCloseQuery(); });
    if (!fecha) {
        event->ignore();
        return;
    }
    // Runs only once the close is certain; a refused close leaves the table opened by FormShow as
    // it was.
    protegido([this] { FormClose(); });
    event->accept();
}
