#pragma once

#include <QObject>
#include <QString>
#include <QStringList>
#include <QThread>
#include <functional>

// The network-machine enumerator: Update() starts a search on a worker thread;
// OnStartSearch, OnFoundServer ("NOME:endereço", once per machine) and
// OnEndSearch arrive on the thread that owns the object. The search always
// ends: the real one within its time limit.
class EnumeradorRede : public QObject {
    Q_OBJECT
public:
    explicit EnumeradorRede(QObject* parent = nullptr);
    // Waits for a search still running (bounded by its time limit).
    ~EnumeradorRede() override;

    void Update();
    bool buscando() const { return m_buscando; }
    // Waits until a search's worker thread has ended. Subclasses call it in
    // their destructor, since the worker runs their busca().
    void aguarda();

signals:
    void OnStartSearch();
    void OnFoundServer(const QString& entrada);
    void OnEndSearch();

protected:
    // Runs on the worker thread; hands each machine found to `achou`.
    virtual void
    busca(const std::function<void(const QString& nome, const QString& endereco)>& achou) = 0;

private:
    QThread* m_thread = nullptr;
    bool m_buscando = false;
};

// The machines of the local network that Avahi (mDNS/DNS-SD) sees offering a
// workstation or SMB service, and always this computer itself. Names are
// given in upper case without the ".local" suffix, the form the backup
// reminder compares with this computer's host name. Without an Avahi daemon
// only this computer is found.
class EnumeradorAvahi : public EnumeradorRede {
    Q_OBJECT
public:
    explicit EnumeradorAvahi(QObject* parent = nullptr, int tempoLimiteMs = 3000);
    ~EnumeradorAvahi() override { aguarda(); }

protected:
    void busca(const std::function<void(const QString&, const QString&)>& achou) override;

private:
    int m_tempoLimiteMs;
};

// A name as offered in the list: upper case, without ".local" or a trailing dot.
QString nomeMaquina(const QString& nomeHost);
// This computer: its host name as nomeMaquina gives it, and an address of it.
QString nomeDestaMaquina();
QString enderecoDestaMaquina();
