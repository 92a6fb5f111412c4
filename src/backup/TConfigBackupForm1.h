#pragma once

#include "shell/JanelaModulo.h"

#include <functional>

class EnumeradorRede;
class QAction;
class QComboBox;
class QLineEdit;
class QListWidget;
class QMenu;
class QMenuBar;
class QPushButton;
class QStatusBar;

// "Configura Backup": the backup settings (one row of ConfigBackup), the
// network's machines offered as the one responsible for backups, and a
// backup run on demand through the backup tool.
class TConfigBackupForm1 : public JanelaModulo {
    Q_OBJECT
public:
    explicit TConfigBackupForm1(QWidget* parent = nullptr);
    ~TConfigBackupForm1() override;

    // Makes the window's network-machine enumerator (tests list given machines).
    using FabricaEnumerador = std::function<EnumeradorRede*(QObject* dono)>;
    static void defineFabricaEnumerador(FabricaEnumerador fabrica);

    QMenuBar* MainMenu1;
    QMenu* Arquivo1;
    QAction* Sair1;
    QComboBox* ComboBox1;
    QLineEdit* Edit1;
    QLineEdit* Edit2;
    QLineEdit* Edit3;
    QLineEdit* Edit4;
    QComboBox* ComboBox2;
    QComboBox* ComboBox3;
    QLineEdit* MaskEdit1;
    QPushButton* SpeedButton1;
    QPushButton* SpeedButton2;
    QPushButton* SpeedButton4;
    QStatusBar* StatusBar1;
    EnumeradorRede* EnumeradorRede1;

    void ComboBox1Click();
    void SpeedButton1Click(); // "&Gravar"
    void SpeedButton2Click(); // "&Excluir"
    void SpeedButton4Click(); // "Fazer Backup"

protected:
    void FormShow() override;
    // Not closed while Show searches the network or the tool is fetched (both
    // bounded by their time limits).
    void closeEvent(QCloseEvent* event) override;

private:
    void montaTela();
    // The buffer of found machines: the main window's hidden list box.
    QListWidget* listaMaquinas();
    QListWidget* m_listaPropria = nullptr; // without a main window (tests)
    bool m_esperando = false;
};

// The open backup window, or null (the reminder stays silent while it is set).
extern TConfigBackupForm1* ConfigBackupForm1;
