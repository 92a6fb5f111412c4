/*
 * Searches the local network through Avahi and reports each machine by name and address. busca
 * opens one browser per service type and then turns the poll loop itself; navegado starts a
 * resolver for each service seen, and resolvido passes the result to the callback. The Avahi
 * callbacks share one Busca on busca's stack and run inside that loop, on the same thread, so its
 * counters need no lock.
 */
#include "platform/rede/EnumeradorRede.h"

#include <QDeadlineTimer>
#include <avahi-client/client.h>
#include <avahi-client/lookup.h>
#include <avahi-common/error.h>
#include <avahi-common/simple-watch.h>

#include <memory>

namespace {

// Service types Windows and Linux workstations announce on a LAN.
constexpr const char* kServicos[] = {"_workstation._tcp", "_smb._tcp"};

// The search is complete when both counters are zero. `achou` points at the caller's function,
// which outlives the search because busca does not return before the loop ends.
struct Busca {
    AvahiClient* cliente = nullptr;
    const std::function<void(const QString&, const QString&)>* achou = nullptr;
    int navegadoresAtivos = 0;
    int resolucoesPendentes = 0;
};

void resolvido(AvahiServiceResolver* r, AvahiIfIndex, AvahiProtocol, AvahiResolverEvent evento,
               const char*, const char*, const char*, const char* host, const AvahiAddress* a,
               uint16_t, AvahiStringList*, AvahiLookupResultFlags, void* dados) {
    auto* b = static_cast<Busca*>(dados);
    if (evento == AVAHI_RESOLVER_FOUND && host && a) {
        char endereco[AVAHI_ADDRESS_STR_MAX] = {};
        avahi_address_snprint(endereco, sizeof endereco, a);
        (*b->achou)(nomeMaquina(QString::fromUtf8(host)), QString::fromLatin1(endereco));
    }
    // The resolver is freed on its first event, found or failed, so each one counted in navegado
    // is counted off once.
    avahi_service_resolver_free(r);
    --b->resolucoesPendentes;
}

void navegado(AvahiServiceBrowser*, AvahiIfIndex interface, AvahiProtocol protocolo,
              AvahiBrowserEvent evento, const char* nome, const char* tipo, const char* dominio,
              AvahiLookupResultFlags, void* dados) {
    auto* b = static_cast<Busca*>(dados);
    switch (evento) {
    // One machine may appear here several times, once per service type or interface; repeated
    // names are dropped by the caller's callback in EnumeradorRede::Update.
    case AVAHI_BROWSER_NEW:
        // IPv4 addresses first: they are what users know their machines by.
        if (avahi_service_resolver_new(b->cliente, interface, protocolo, nome, tipo, dominio,
                                       AVAHI_PROTO_INET, AvahiLookupFlags(0), &resolvido, b))
            ++b->resolucoesPendentes;
        break;
    case AVAHI_BROWSER_ALL_FOR_NOW:
    case AVAHI_BROWSER_FAILURE:
        --b->navegadoresAtivos;
        break;
    default:
        break;
    }
}

} // namespace

EnumeradorAvahi::EnumeradorAvahi(QObject* parent, int tempoLimiteMs)
    : EnumeradorRede(parent), m_tempoLimiteMs(tempoLimiteMs) {}

// This computer goes first because Update keeps the first entry of each name: if Avahi reports it
// as well, the address given here stays.
void EnumeradorAvahi::busca(const std::function<void(const QString&, const QString&)>& achou) {
    // This computer is always offered, with or without a network search.
    achou(nomeDestaMaquina(), enderecoDestaMaquina());

    // Declared before the client so that it is destroyed after it; the client works on this poll
    // object until it is freed.
    std::unique_ptr<AvahiSimplePoll, decltype(&avahi_simple_poll_free)> poll(
        avahi_simple_poll_new(), &avahi_simple_poll_free);
    if (!poll)
        return;
    int erro = 0;
    // Without a running daemon this fails at once and the search ends.
    std::unique_ptr<AvahiClient, decltype(&avahi_client_free)> cliente(
        avahi_client_new(avahi_simple_poll_get(poll.get()), AvahiClientFlags(0), nullptr, nullptr,
                         &erro),
        &avahi_client_free);
    if (!cliente)
        return;
    Busca b;
    b.cliente = cliente.get();
    b.achou = &achou;
    for (const char* servico : kServicos)
        if (avahi_service_browser_new(cliente.get(), AVAHI_IF_UNSPEC, AVAHI_PROTO_UNSPEC, servico,
                                      nullptr, AvahiLookupFlags(0), &navegado, &b))
            ++b.navegadoresAtivos;
    const QDeadlineTimer prazo(m_tempoLimiteMs);
    while (!prazo.hasExpired() && (b.navegadoresAtivos > 0 || b.resolucoesPendentes > 0)) {
        // Waits in slices of 1 to 100 ms: with 3000 ms left it waits up to 100, with 40 left only
        // 40, so the deadline is hardly overrun.
        const int espera = int(qMin<qint64>(100, qMax<qint64>(1, prazo.remainingTime())));
        if (avahi_simple_poll_iterate(poll.get(), espera) != 0)
            break;
    }
    // Freeing the client frees its browsers and the resolvers still pending.
}
