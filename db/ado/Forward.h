#pragma once
// Shared-ownership handles of the data access layer's objects. A record set
// keeps what it needs alive by itself and outlives the session's Close.

#include <memory>

namespace ado {

class Connection;
class Command;
class Recordset;

using ConnectionPtr = std::shared_ptr<Connection>;
using CommandPtr = std::shared_ptr<Command>;
using RecordsetPtr = std::shared_ptr<Recordset>;

}  // namespace ado
