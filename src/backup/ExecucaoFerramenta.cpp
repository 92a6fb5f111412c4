#include "backup/ExecucaoFerramenta.h"

#include "shell/Complementos.h"
#include "shell/TMensagemEsperaForm1.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTimer>

relatobackup::Execucao executaFerramentaBackup(const QStringList& argumentos) {
    using Fim = relatobackup::Execucao::Fim;
    relatobackup::Execucao e;
    const QString arquivo = arquivoComplemento(Complemento::Backup);
    if (!complementoIntegro(Complemento::Backup)) {
        QFile::remove(arquivo);
        return e;
    }
    const QFileInfo info(arquivo);
    QProcess processo;
    processo.setProgram(info.absoluteFilePath());
    processo.setArguments(argumentos);
    processo.setWorkingDirectory(info.absolutePath());

    MensagemEspera espera;
    processo.start();
    if (!processo.waitForStarted(-1)) {
        e.erros = processo.errorString();
        return e;
    }
    {
        QTimer vigia; // wakes the loop now and then even without events
        vigia.start(100);
        while (processo.state() != QProcess::NotRunning && !QCoreApplication::closingDown())
            QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents);
    }
    // The application is ending meanwhile: the run is not cut short (the
    // password would stay in the job file and the copy half made).
    processo.waitForFinished(-1);
    e.fim = processo.exitStatus() == QProcess::NormalExit ? Fim::Terminou : Fim::Interrompida;
    e.codigo = processo.exitCode();
    e.saida = QString::fromUtf8(processo.readAllStandardOutput());
    e.erros = QString::fromUtf8(processo.readAllStandardError());
    return e;
}
