#pragma once

#include "shell/JanelaModulo.h"

#include <functional>

class EnumeradorRede;
struct ConfiguracaoBackup;
class QAction;
class QComboBox;
class QLineEdit;
class QListWidget;
class QMenu;
class QMenuBar;
class QPushButton;
class QStatusBar;

// "Configura Backup": the backup settings (one row of ConfigBackup, and the
// FTPS certificate file of the application's settings), the network's
// machines offered as the one responsible for backups, a backup run on demand
// through the backup tool, and the restore of a local copy. The outcome of
// every run is told in Portuguese.
class TConfigBackupForm1 : public JanelaModulo {
    Q_OBJECT
public:
    explicit TConfigBackupForm1(QWidget* parent = nullptr);
    ~TConfigBackupForm1() override;

    // Makes the window's network-machine enumerator (tests list given machines).
    using FabricaEnumerador = std::function<EnumeradorRede*(QObject* dono)>;
    static void defineFabricaEnumerador(FabricaEnumerador fabrica);
    // The file chooser of the certificate box (tests answer it): the chosen
    // file, or empty text when the choice was cancelled.
    static std::function<QString(QWidget* pai, const QString& atual)> escolheCertificados;

    QComboBox* ComboBox1;
    QLineEdit* Edit1;
    QLineEdit* Edit2;
    QLineEdit* Edit3;
    QLineEdit* Edit4;
    QComboBox* ComboBox2;
    QComboBox* ComboBox3;
    QLineEdit* MaskEdit1;
    QLineEdit* Edit5;          // "Certificados CA (FTPS)": Backup/CertificadosCA
    QPushButton* SpeedButton6; // "..." chooses that file
    QPushButton* SpeedButton1;
    QPushButton* SpeedButton2;
    QPushButton* SpeedButton4;
    QComboBox* ComboBox4;      // "Cópias locais", newest first
    QPushButton* SpeedButton5; // "Restaurar cópia"
    EnumeradorRede* EnumeradorRede1;

    void ComboBox1Click();
    void SpeedButton1Click(); // "&Gravar"
    void SpeedButton2Click(); // "&Excluir"
    void SpeedButton4Click(); // "Fazer Backup"
    void SpeedButton5Click(); // "Restaurar cópia"
    void SpeedButton6Click(); // chooses the certificate file

protected:
    void FormShow() override;
    // Not closed while Show searches the network, the tool is fetched (both
    // bounded by their time limits) or the tool runs.
    void closeEvent(QCloseEvent* event) override;

private:
    void montaTela();
    void preencheCaixas();
    void mostraHost(const ConfiguracaoBackup& c);
    ConfiguracaoBackup configuracaoDasCaixas() const;
    void listaCopias();
    // Fetches the tool under the wait message when it is missing.
    void obtemFerramenta();
    // The buffer of found machines: the main window's hidden list box.
    QListWidget* listaMaquinas();
    QListWidget* m_listaPropria = nullptr; // without a main window (tests)
    bool m_esperando = false;
};

// The open backup window, or null (the reminder stays silent while it is set).
extern TConfigBackupForm1* ConfigBackupForm1;
