#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace platform {

enum class RegistryRoot { CurrentUser, ClassesRoot };

// The registry store: hierarchical keys named by "\\"-separated paths (compared without regard
// to ASCII case, as the system's key paths expect), each with typed values (text or 32-bit).
// The empty value name is the key's default value. Kept in SQLite under
// $XDG_CONFIG_HOME/QUENTO/; every call is its own transaction, so several processes may write at
// once and nothing is torn; a call waits its turn while other processes write. A store file that
// is damaged, or a sound SQLite file that is not a store of ours, is set aside and a fresh one
// used.
// Calls never throw; failures answer false or nullopt.
class Registry {
 public:
  static bool CreateKey(RegistryRoot root, const std::string& key);
  static bool KeyExists(RegistryRoot root, const std::string& key);
  // Removes the key with all its sub-keys and values.
  static bool DeleteKey(RegistryRoot root, const std::string& key);

  // Setting a value creates its key (and the keys above it) when needed.
  static bool SetString(RegistryRoot root, const std::string& key, const std::string& name,
                        const std::string& value);
  static bool SetDword(RegistryRoot root, const std::string& key, const std::string& name,
                       uint32_t value);
  // A value of the other type answers nullopt.
  static std::optional<std::string> GetString(RegistryRoot root, const std::string& key,
                                              const std::string& name);
  static std::optional<uint32_t> GetDword(RegistryRoot root, const std::string& key,
                                          const std::string& name);
  static bool DeleteValue(RegistryRoot root, const std::string& key, const std::string& name);

  static std::vector<std::string> SubKeys(RegistryRoot root, const std::string& key);
  static std::vector<std::string> ValueNames(RegistryRoot root, const std::string& key);

  // The store's file (for tests and diagnostics).
  static std::string StorePath();
};

}  // namespace platform
