// The kit's session factory: the installed backend's, or "unavailable".
#include "game/net/accKit.h"

namespace {

Acc::SessionFactory& installedFactory() {
    static Acc::SessionFactory factory;
    return factory;
}

} // namespace

void Acc::setSessionFactory(SessionFactory factory) {
    installedFactory() = std::move(factory);
}

S32 AccCreateSession(std::shared_ptr<Acc::Session>& session) {
    session.reset();
    const Acc::SessionFactory& factory = installedFactory();
    return factory ? factory(session) : Acc::ResultUnavailable;
}
