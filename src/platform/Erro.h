#pragma once

#include <QString>
#include <stdexcept>

// Errors raised by the application's own layers. The text is Portuguese and is
// what the default error handler shows to the user.
class Erro : public std::runtime_error {
public:
    explicit Erro(const QString& mensagem)
        : std::runtime_error(mensagem.toStdString()), m_mensagem(mensagem) {}
    const QString& mensagem() const { return m_mensagem; }

private:
    QString m_mensagem;
};

// The database rejected something (missing table, damaged file, bad statement).
// `causa()` tells the common failures of the file itself apart, so a caller can
// say what happened instead of blaming its own input.
class ErroBanco : public Erro {
public:
    // ConexaoPerdida: the server went away mid-action (nothing of it stored);
    // Alterado: the row was changed or removed elsewhere since it was read.
    enum class Causa {
        Outra,
        DiscoCheio,
        SomenteLeitura,
        Bloqueado,
        Danificado,
        SemAcesso,
        ConexaoPerdida,
        Alterado,
    };
    explicit ErroBanco(const QString& mensagem, Causa causa = Causa::Outra)
        : Erro(mensagem), m_causa(causa) {}
    Causa causa() const { return m_causa; }

private:
    Causa m_causa;
};

// A text could not be read as a number, a date or a time of day.
class ErroConversao : public Erro {
public:
    using Erro::Erro;
};
