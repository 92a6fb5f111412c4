#pragma once

#include "Erro.h"

#include <QString>

// Why a run failed, told so that a clerk understands it: what happened in
// plain words first, the technical text (libcurl's, SQLite's, the system's)
// after it. The job file's "Motivo" and the tool's own output carry it.
namespace backupravelo {

class Falha : public Erro {
public:
    Falha(const QString& simples, const QString& tecnico);
    const QString& simples() const { return m_simples; }
    const QString& tecnico() const { return m_tecnico; }

private:
    QString m_simples;
    QString m_tecnico;
};

inline Falha falha(const QString& simples, const QString& tecnico = {}) {
    return Falha(simples, tecnico);
}

// "<simples> Detalhe técnico: <tecnico>" (the simple part alone when there is
// no technical text), on one line.
QString motivo(const QString& simples, const QString& tecnico);

// The words for a full disk where the copies are written.
QString discoCheio();

// True for the system's errors of a full disk or an exhausted quota.
bool ehDiscoCheio(int erroSistema);

} // namespace backupravelo
