/*
 * Encodes each stream message once, in the event-stream and WebSocket forms, and fans it out into
 * per-client queues that share those bytes. A shared PublisherState holds the client list, limits,
 * closed flag and drop count under its mutex; each Subscriber's own mutex guards its queue, byte
 * count, state, wake callback and wake_due flag. Where both locks are held, the publisher's is
 * taken first. Queues emptied by a drop or close are moved out and destroyed once the locks are
 * released, and publish, send and close make their wake calls unlocked too. The connection side
 * registers its wake with attach() and drains the queue with take().
 */
#include "net/event_publisher.h"

#include <algorithm>
#include <stdexcept>
#include <utility>

#include "net/stream_queue.h"

namespace panel_host::net {
namespace {

using detail::PublisherState;
using detail::Subscriber;

// A queue entry's own memory, charged with its message's bytes so that a
// flood of tiny messages is bounded too.
constexpr std::size_t kQueueEntryCost = 64;

// Non-empty ASCII letters, digits, '-', '_' and '.': "frame" passes, "a b" does not.
bool is_event_name(std::string_view name) {
  return !name.empty() && std::all_of(name.begin(), name.end(), [](char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' ||
           c == '_' || c == '.';
  });
}

// Queues `message` for one client under its lock. Unless `always`, a client
// with unsent messages that this one would take over its bound is dropped:
// its queue moves to `freed`, to be released outside the lock. Returns
// whether the client's wake call is due.
bool enqueue(Subscriber& client, const StreamMessage& message, const StreamLimits& limits,
             std::deque<StreamMessage>& freed, bool always = false) {
  // A client that is no longer Open takes nothing and gets no wake.
  if (client.state != Subscriber::State::Open) return false;
  const std::size_t size = message.queued_size();
  // An empty queue always takes the message. With the 4 MiB bound (4194304), a queue holding
  // 4194000 bytes refuses a 1000-byte message and its client is dropped; `always` skips this
  // check.
  if (!always && !client.queue.empty() && client.queued_bytes + size > limits.most_queued_bytes) {
    client.state = Subscriber::State::Dropped;
    // The moved-from deque is cleared so the client is left with an empty queue.
    freed = std::move(client.queue);
    client.queue.clear();
    client.queued_bytes = 0;
  } else {
    client.queue.push_back(message);
    client.queued_bytes += size;
  }
  // wake_due stays set until take() clears it, so a burst of enqueues makes one wake call; with no
  // wake attached yet, attach() later sees the queue.
  if (!client.wake || client.wake_due) return false;
  client.wake_due = true;
  return true;
}

// Ends a client's stream under its lock; returns the wake call to make.
std::function<void()> end_stream(Subscriber& client, Subscriber::State state,
                                 std::deque<StreamMessage>& freed) {
  // A Dropped client keeps that state; only an Open one becomes `state`.
  if (client.state == Subscriber::State::Open) client.state = state;
  freed = std::move(client.queue);
  client.queue.clear();
  client.queued_bytes = 0;
  // Leaves wake null so no later enqueue calls it, and returns the old callback.
  return std::exchange(client.wake, nullptr);
}

}  // namespace

// ---- messages

StreamMessage StreamMessage::event(std::string_view name, std::string_view data) {
  if (!is_event_name(name)) throw std::invalid_argument("event name \"" + std::string(name) + "\"");
  std::string text = "event: ";
  text += name;
  text += '\n';
  text.reserve(name.size() + data.size() + 16);
  // Each line of the data on its own "data:" line; EventSource joins them.
  // (Searched for one character at a time: memchr, not a scan per byte.)
  const auto line_end = [](std::string_view text_left) {
    // npos is the largest size_t, so whichever of '\n' and '\r' comes first ends the line.
    return std::min(text_left.find('\n'), text_left.find('\r'));
  };
  std::string_view rest = data;
  // A do-while so empty data still gives one "data: " line; "a\nb" gives "data: a\ndata: b\n".
  do {
    const std::size_t end = line_end(rest);
    text += "data: ";
    text += rest.substr(0, end);
    text += '\n';
    rest = end == std::string_view::npos ? std::string_view() : rest.substr(end + 1);
  } while (!rest.empty());
  // The blank line ends the event.
  text += '\n';

  std::string frame;
  frame.reserve(name.size() + data.size() + 22);
  frame += "{\"event\":\"";
  frame += name;
  frame += "\",\"data\":";
  // The data goes in as it stands, so it must already be JSON text.
  frame += data;
  frame += '}';

  StreamMessage message;
  message.event_stream_text_ = std::make_shared<const std::string>(std::move(text));
  message.websocket_payload_ = std::make_shared<const std::string>(std::move(frame));
  return message;
}

StreamMessage StreamMessage::binary(std::string bytes) {
  // With no event-stream text, is_binary() is true.
  StreamMessage message;
  message.websocket_payload_ = std::make_shared<const std::string>(std::move(bytes));
  return message;
}

std::size_t StreamMessage::queued_size() const {
  const std::size_t text = event_stream_text_ ? event_stream_text_->size() : 0;
  const std::size_t frame = websocket_payload_ ? websocket_payload_->size() : 0;
  // For event "frame" with 65536 bytes of '7': the text is 65557 bytes and the frame 65561, so it
  // counts 65561 + 64 = 65625.
  return std::max(text, frame) + kQueueEntryCost;
}

// ---- one client

Subscription::Subscription(std::shared_ptr<PublisherState> publisher, std::shared_ptr<Subscriber> subscriber)
    : publisher_(std::move(publisher)), subscriber_(std::move(subscriber)) {}

Subscription& Subscription::operator=(Subscription&& other) noexcept {
  if (this != &other) {
    // Leaves its own place first; the moved-from shared_ptrs are null, so `other`'s destructor
    // does nothing.
    leave();
    publisher_ = std::move(other.publisher_);
    subscriber_ = std::move(other.subscriber_);
  }
  return *this;
}

Subscription::~Subscription() {
  leave();
}

void Subscription::leave() {
  // An empty or already-left Subscription has nothing to release.
  if (!subscriber_) return;
  std::deque<StreamMessage> freed;
  std::function<void()> wake;
  {
    std::lock_guard publisher_lock(publisher_->mutex);
    std::erase(publisher_->clients, subscriber_);
    std::lock_guard client_lock(subscriber_->mutex);
    wake = end_stream(*subscriber_, Subscriber::State::Closed, freed);
  }
  // Resetting both pointers makes a second leave() return early.
  subscriber_.reset();
  publisher_.reset();
}

void Subscription::send(const StreamMessage& message) {
  if (!subscriber_) return;
  std::deque<StreamMessage> freed;
  bool wake_due = false;
  std::function<void()> wake;
  {
    std::lock_guard publisher_lock(publisher_->mutex);
    std::lock_guard client_lock(subscriber_->mutex);
    // A client that publish() already dropped is no longer in the list, so the erase finds nothing
    // and it is not counted twice.
    wake_due = enqueue(*subscriber_, message, publisher_->limits, freed, true);
    if (subscriber_->state == Subscriber::State::Dropped && std::erase(publisher_->clients, subscriber_) > 0)
      ++publisher_->dropped;
    // A Dropped client is woken so its connection sees the state and ends.
    if (wake_due || subscriber_->state == Subscriber::State::Dropped) wake = subscriber_->wake;
  }
  if (wake) wake();
}

// ---- the publisher

EventPublisher::EventPublisher(StreamLimits limits) : state_(std::make_shared<PublisherState>(limits)) {}

EventPublisher::~EventPublisher() {
  close();
}

Subscription EventPublisher::subscribe() {
  std::lock_guard lock(state_->mutex);
  // Refuses once close() has run or most_clients are open.
  if (state_->closed || state_->clients.size() >= state_->limits.most_clients) return {};
  auto subscriber = std::make_shared<Subscriber>();
  state_->clients.push_back(subscriber);
  return Subscription(state_, std::move(subscriber));
}

void EventPublisher::publish(const StreamMessage& message) {
  std::vector<std::function<void()>> wakes;
  std::vector<std::deque<StreamMessage>> freed;
  {
    std::lock_guard lock(state_->mutex);
    for (auto it = state_->clients.begin(); it != state_->clients.end();) {
      Subscriber& client = **it;
      std::lock_guard client_lock(client.mutex);
      std::deque<StreamMessage> dropped_queue;
      const bool wake_due = enqueue(client, message, state_->limits, dropped_queue);
      const bool dropped = client.state == Subscriber::State::Dropped;
      // The callback is copied now and called after the publisher lock is released.
      if ((wake_due || dropped) && client.wake) wakes.push_back(client.wake);
      if (dropped) {
        freed.push_back(std::move(dropped_queue));
        ++state_->dropped;
        it = state_->clients.erase(it);
      } else {
        ++it;
      }
    }
  }
  // Dropped queues are destroyed here, outside every lock, before the wakes run.
  freed.clear();
  for (const std::function<void()>& wake : wakes) wake();
}

bool EventPublisher::has_clients() const {
  std::lock_guard lock(state_->mutex);
  return !state_->clients.empty();
}

EventPublisher::Stats EventPublisher::stats() const {
  std::lock_guard lock(state_->mutex);
  // The publisher lock is held throughout, so the set of clients summed cannot change.
  Stats stats{.clients = state_->clients.size(), .queued_bytes = 0, .dropped = state_->dropped};
  for (const std::shared_ptr<Subscriber>& client : state_->clients) {
    std::lock_guard client_lock(client->mutex);
    stats.queued_bytes += client->queued_bytes;
  }
  return stats;
}

const StreamLimits& EventPublisher::limits() const {
  return state_->limits;
}

void EventPublisher::close() {
  std::vector<std::function<void()>> wakes;
  std::vector<std::deque<StreamMessage>> freed;
  {
    std::lock_guard lock(state_->mutex);
    // Makes later subscribe() calls return an empty Subscription.
    state_->closed = true;
    for (const std::shared_ptr<Subscriber>& client : state_->clients) {
      std::lock_guard client_lock(client->mutex);
      freed.emplace_back();
      if (std::function<void()> wake = end_stream(*client, Subscriber::State::Closed, freed.back()))
        wakes.push_back(std::move(wake));
    }
    state_->clients.clear();
  }
  freed.clear();
  for (const std::function<void()>& wake : wakes) wake();
}

// ---- the connection's side

namespace detail {

void attach(Subscriber& subscriber, std::function<void()> wake) {
  bool call = false;
  {
    std::lock_guard lock(subscriber.mutex);
    subscriber.wake = wake;
    // Messages queued before the wake existed, or a stream already ended, get one wake now so they
    // are not missed.
    call = !subscriber.queue.empty() || subscriber.state != Subscriber::State::Open;
    subscriber.wake_due = call;
  }
  if (call) wake();
}

Subscriber::State take(Subscriber& subscriber, std::vector<StreamMessage>& taken, std::size_t most_bytes) {
  std::lock_guard lock(subscriber.mutex);
  // Cleared first so the next enqueue wakes again.
  subscriber.wake_due = false;
  std::size_t bytes = 0;
  // When `taken` starts empty the first message is always taken, however large: with most_bytes
  // 100000 and two 65625-byte entries, only the first is taken.
  while (!subscriber.queue.empty() &&
         (taken.empty() || bytes + subscriber.queue.front().queued_size() <= most_bytes)) {
    const std::size_t size = subscriber.queue.front().queued_size();
    bytes += size;
    subscriber.queued_bytes -= size;
    taken.push_back(std::move(subscriber.queue.front()));
    subscriber.queue.pop_front();
  }
  // Lets the caller tell an open stream from one that is Dropped or Closed.
  return subscriber.state;
}

}  // namespace detail
}  // namespace panel_host::net
