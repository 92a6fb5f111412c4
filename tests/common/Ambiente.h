#pragma once

#include <QString>
#include <QTemporaryDir>
#include <memory>

class TMD;

// A data root, a settings file and a database folder of their own, in a
// temporary folder removed afterwards.
class Ambiente {
public:
    Ambiente();
    ~Ambiente();

    QString pasta() const { return m_dir.path(); }
    QString raiz() const;
    QString pastaBanco() const;
    QString arquivoConfiguracao() const;
    void define(const QString& chave, const QString& valor);

    // Opens the database (created on first use) and the data module MD.
    TMD* abreMD();
    void fechaMD();

private:
    QTemporaryDir m_dir;
    std::unique_ptr<TMD> m_md;
};
