// The connection cores a driver handed out, so that engine shutdown can close
// every one still in use. Cores no longer referenced drop out as new ones come.
#pragma once

#include <memory>
#include <vector>

namespace engine::common {

template <class CoreT>
class CoreRegistry {
 public:
  void add(const std::shared_ptr<CoreT>& core) {
    std::erase_if(cores_, [](const std::weak_ptr<CoreT>& c) { return c.expired(); });
    cores_.push_back(core);
  }

  void closeAll() {
    for (auto& weak : cores_)
      if (auto core = weak.lock()) core->close();
    cores_.clear();
  }

 private:
  std::vector<std::weak_ptr<CoreT>> cores_;
};

}  // namespace engine::common
