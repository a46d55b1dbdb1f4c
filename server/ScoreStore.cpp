#include "ScoreStore.h"

#include "SqliteStore.h"

namespace scoreserver {

bool IsPostgresLocation(std::string_view location) {
    return location.starts_with("postgresql://") || location.starts_with("postgres://");
}

std::unique_ptr<ScoreStore> OpenStore(const std::string& location) {
    if (IsPostgresLocation(location)) throw StoreError("this server is built without PostgreSQL support");
    return std::make_unique<SqliteStore>(location);
}

}  // namespace scoreserver
