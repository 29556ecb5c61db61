#pragma once
// One replaceable handler behind a seam (message box, chooser, shell open,
// clipboard). Setting and calling may happen on different threads, so the slot
// hands out a copy taken under its lock and the handler runs outside it.

#include <functional>
#include <mutex>
#include <utility>

namespace vantrel::ui {

template <typename Signature>
class HandlerSlot {
 public:
  using Handler = std::function<Signature>;

  explicit HandlerSlot(Handler production) : m_production(std::move(production)), m_current(m_production) {}

  // Installs handler (an empty one brings back the production handler) and
  // returns the one it replaces. Any thread.
  Handler Exchange(Handler handler) {
    std::lock_guard lock(m_mutex);
    Handler previous = std::move(m_current);
    m_current = handler ? std::move(handler) : m_production;
    return previous;
  }

  // The handler to call now. Any thread.
  Handler Current() const {
    std::lock_guard lock(m_mutex);
    return m_current;
  }

 private:
  const Handler m_production;
  mutable std::mutex m_mutex;
  Handler m_current;
};

}  // namespace vantrel::ui
