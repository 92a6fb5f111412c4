#pragma once

#include <QLabel>
#include <QListWidget>
#include <QMainWindow>
#include <QMdiArea>
#include <QPointer>
#include <QStatusBar>
#include <QTimer>
#include <QTreeWidget>

#include <functional>
#include <vector>

class ComponenteDownload;

// Database connection of the alias "RAVELO": other modules read its folder.
struct ConexaoBanco {
    QString alias = QStringLiteral("RAVELO");
    QString pasta() const;
};

// Source of this computer's host name.
struct ClienteTcp {
    QString nomeLocal() const;
};

// The MDI main window with the tree menu on its left.
class TMenuPrincipalForm1 : public QMainWindow {
    Q_OBJECT
public:
    // Runs FormCreate: data root folders, menu file and companion programs
    // refreshed when on-line, tree loaded.
    explicit TMenuPrincipalForm1(QWidget* parent = nullptr);
    ~TMenuPrincipalForm1() override;

    QMenu* Arquivo1 = nullptr;
    QAction* Sair1 = nullptr;
    QTreeWidget* TreeView1 = nullptr;
    QMdiArea* MdiArea1 = nullptr;
    QLabel* Image1 = nullptr;
    QStatusBar* StatusBar1 = nullptr;
    QListWidget* ListBox1 = nullptr;
    QTimer Timer1;
    ConexaoBanco AdsConnection1;
    ClienteTcp TcpClient1;
    ComponenteDownload* Download1 = nullptr;

    // Windows of the application open now, the main window included.
    int janelasAbertas() const;
    // The tree node at a display position (depth first), or null.
    QTreeWidgetItem* noDaPosicao(int posicao) const;
    // Image1's place in the window's client area.
    QRect areaImagem() const;

    void TreeView1Click();
    void Sair1Click();
    void FocusChanged(QWidget* anterior, QWidget* novo);
    void Timer1Timer();
    // Work run on every tick of Timer1 (once a minute); the subsystems hook in
    // through the application's wiring.
    void adicionaTarefaMinuto(std::function<void()> tarefa);

protected:
    void FormCreate();
    void FormShow();
    bool FormCloseQuery();
    void FormClose();

    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    bool eventFilter(QObject* objeto, QEvent* evento) override;

private:
    bool carregaMenu();
    void posicionaImagem(const QRect& area);
    void atualizaArquivos();

    std::vector<std::function<void()>> m_tarefasMinuto;
    QPointer<QWidget> m_controleAnterior; // a destroyed control is forgotten
    QMetaObject::Connection m_foco;
    bool m_mostrada = false;
    QRect m_geometria; // the window's place on screen, frame included
    void ajustaAMoldura();
    void disponhaImagem();
    QRect retanguloImagem() const;
    bool m_imagemAoLadoDaArvore = false; // false: the picture keeps its designed place
};

extern TMenuPrincipalForm1* MenuPrincipalForm1;
