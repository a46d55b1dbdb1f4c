#include "ScoreStore.h"

#include "PostgresStore.h"
#include "SqliteStore.h"

namespace scoreserver {

bool IsPostgresLocation(std::string_view location) {
    return location.starts_with("postgresql://") || location.starts_with("postgres://");
}

std::unique_ptr<ScoreStore> OpenStore(const std::string& location) {
    if (IsPostgresLocation(location)) return std::make_unique<PostgresStore>(location);
    return std::make_unique<SqliteStore>(location);
}

}  // namespace scoreserver
