#pragma once

#include "core/models/sale.h"

#include <nlohmann/json.hpp>

#include <optional>

namespace savdix {

// A `sales` row as the history and detail screens read it: the sale's own fields (its lines
// and payments are read separately, so `sale.items` and `sale.payments` are empty) and what
// became of it after it was recorded.
struct StoredSale {
    static constexpr const char* syncSynced = "synced";

    Sale sale;
    QString status;        // "completed"
    QString syncStatus;    // "local" until the server acknowledged it, then "synced"
    QString fiscalStatus;  // "pending"
    std::optional<QString> syncedAt;

    bool isSynced() const { return syncStatus == QLatin1String(syncSynced); }
    bool isRefund() const { return sale.isRefund(); }
    const QString& id() const { return sale.id; }

    // Reads a row. The id is required; other absent texts are empty (the type "sale"), absent
    // numbers 0; a member of the wrong type throws FormatError.
    static StoredSale fromRow(const nlohmann::ordered_json& row);

    bool operator==(const StoredSale&) const = default;
};

// An outbox row not yet acknowledged, as the sync sheet lists it.
struct SyncIssue {
    QString entityType;  // "sale", "customer", "customer_payment"
    QString status;      // "pending" or "failed"
    int attempts = 0;
    std::optional<QString> lastError;
    QString createdAt;  // UTC ISO-8601

    static SyncIssue fromRow(const nlohmann::ordered_json& row);

    bool operator==(const SyncIssue&) const = default;
};

}  // namespace savdix
