#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <memory>

// An INI file of Windows' profile-string kind, kept in memory: "[Section]"
// lines open sections, "Key=Value" lines follow. Sections stand in the order of
// their first writing and keys within a section likewise, as the profile
// functions leave them; names are looked up without regard to letter case.
// Values always stay on one line.
class ArquivoIni {
public:
    // The character set of the file on disk. Windows-1252 is the 8-bit code page
    // of pt_BR text; UTF-8 is written with a byte-order mark, so a reader knows it.
    enum class Codificacao { Windows1252, Utf8 };

    ArquivoIni();
    ~ArquivoIni();
    ArquivoIni(ArquivoIni&&) noexcept;
    ArquivoIni& operator=(ArquivoIni&&) noexcept;
    ArquivoIni(const ArquivoIni&) = delete;
    ArquivoIni& operator=(const ArquivoIni&) = delete;

    // Reads a file: UTF-8 when it starts with the UTF-8 byte-order mark, else in
    // `codificacao`. Throws Erro when the file cannot be read or holds a line that
    // is neither a section, a key with "=", a comment nor blank.
    static ArquivoIni le(const QString& caminho,
                         Codificacao codificacao = Codificacao::Windows1252);
    // The same from the bytes of a file; `origem` names it in error messages.
    static ArquivoIni deBytes(const QByteArray& dados,
                              Codificacao codificacao = Codificacao::Windows1252,
                              const QString& origem = {});

    QStringList secoes() const;
    QStringList chaves(const QString& secao) const;
    bool contemSecao(const QString& secao) const;
    bool contem(const QString& secao, const QString& chave) const;
    QString valor(const QString& secao, const QString& chave, const QString& padrao = {}) const;

    // Sets a value. A new section or key goes after the existing ones; a key
    // written again keeps its place. Line breaks in the value become a blank,
    // so a value can never start a line of its own (nor open a section).
    void grava(const QString& secao, const QString& chave, const QString& valor);
    void removeSecao(const QString& secao);
    void removeChave(const QString& secao, const QString& chave);
    void limpa();

    // Whether every section, key and value can be written in the character set.
    bool cabeEm(Codificacao codificacao) const;
    // The file's bytes (CR LF line ends). Throws Erro naming the first character
    // that Windows-1252 cannot hold: nothing is ever replaced silently.
    QByteArray conteudo(Codificacao codificacao) const;
    // Writes the file atomically (gravaArquivoAtomico). Throws Erro on failure.
    void salva(const QString& caminho, Codificacao codificacao) const;
    // Writes in Windows-1252 when every character fits it, else in UTF-8 (with
    // its byte-order mark), so no character is lost; returns the one used.
    Codificacao salvaPreferindo1252(const QString& caminho) const;

private:
    struct Dados;
    std::unique_ptr<Dados> d;
};
