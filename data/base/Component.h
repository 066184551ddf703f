// Base of every named component of the window description.
#pragma once

#include <string>

namespace data {

class TComponent {
 public:
  explicit TComponent(std::string name = {}) : Name(std::move(name)) {}
  virtual ~TComponent() = default;
  TComponent(const TComponent&) = delete;
  TComponent& operator=(const TComponent&) = delete;

  std::string Name;

  // Called once all components of the description exist and every reference
  // is resolved, in stored order (a table with Active noted opens here).
  virtual void Loaded() {}
};

}  // namespace data
