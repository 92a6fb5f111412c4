#pragma once

#include <QString>
#include <QStringList>

// Every path the application uses, built from the data root setting.
namespace caminhos {

QString raiz();
QString backup();
QString configuracoes();
QString tmp();
QString exe();
QString pdf();
// The data root and its subfolders, in the order they are created.
QStringList pastasRaiz();

QString arquivoMenu();                        // Configurações/Configuracoes.txt
QString tabelaTrabalho(const QString& nome);  // TMP/<nome>, the quote working tables
QString programa(const QString& nomeArquivo); // EXE/<nome>
QString relatorioIni();
QString servicosTmp();
QString pdfOrcamento(int numero);
QString pdfComplemento(int numero);
QString configBackupIni();

} // namespace caminhos
