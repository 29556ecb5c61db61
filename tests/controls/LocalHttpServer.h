#pragma once
// A small HTTP server on 127.0.0.1 for tests, on its own thread so that it
// answers while the test's thread waits inside a download. Each path gets a
// fixed behaviour: a status and a body, silence (the connection is accepted
// and the request read, but nothing ever comes back), or a trickle (headers
// and then one byte every few milliseconds, never ending). Unknown paths get
// 404. Routes are set before Start.

#include <atomic>
#include <functional>
#include <future>
#include <map>
#include <string>

#include <QByteArray>
#include <QHostAddress>
#include <QTcpServer>
#include <QTcpSocket>
#include <QThread>
#include <QTimer>

namespace vantrel::test {

class LocalHttpServer {
 public:
  enum class Mode { Answer, Silent, Trickle };
  struct Route {
    Mode mode = Mode::Answer;
    int status = 200;
    QByteArray body;
    QByteArray extraHeaders;  // "Name: value\r\n" lines
    bool sendLength = true;   // false: the body ends where the connection does
  };

  LocalHttpServer() = default;
  ~LocalHttpServer() { Stop(); }
  LocalHttpServer(const LocalHttpServer&) = delete;
  LocalHttpServer& operator=(const LocalHttpServer&) = delete;

  void Serve(const std::string& path, Route route) { m_routes[path] = std::move(route); }
  void Serve(const std::string& path, int status, const QByteArray& body) { Serve(path, Route{Mode::Answer, status, body, {}, true}); }

  // Starts listening on a free port of 127.0.0.1; false when it cannot.
  bool Start() {
    std::promise<quint16> listening;
    std::future<quint16> port = listening.get_future();
    m_thread = new ServerThread([this, &listening] { Run(listening); });
    m_thread->start();
    m_port = port.get();
    return m_port != 0;
  }

  void Stop() {
    if (m_thread != nullptr) {
      m_thread->quit();
      m_thread->wait();
      delete m_thread;
      m_thread = nullptr;
    }
  }

  // "http://127.0.0.1:<port>" without a trailing '/'.
  std::string Address() const { return "http://127.0.0.1:" + std::to_string(m_port); }
  int RequestCount() const { return m_requests.load(); }

 private:
  void Run(std::promise<quint16>& listening) {
    QTcpServer server;
    if (!server.listen(QHostAddress::LocalHost, 0)) {
      listening.set_value(0);
      return;
    }
    QObject::connect(&server, &QTcpServer::newConnection, &server, [this, &server] {
      while (QTcpSocket* socket = server.nextPendingConnection()) {
        auto* request = new QByteArray;
        QObject::connect(socket, &QObject::destroyed, [request] { delete request; });
        QObject::connect(socket, &QTcpSocket::readyRead, socket, [this, socket, request] {
          request->append(socket->readAll());
          if (request->startsWith("GET ") && request->contains("\r\n\r\n")) {
            const QByteArray line = request->left(request->indexOf("\r\n"));
            request->clear();
            request->append("answered");  // no second answer on this socket
            Answer(socket, line.split(' ').value(1).toStdString());
          }
        });
        QObject::connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
      }
    });
    listening.set_value(server.serverPort());
    m_thread->RunLoop();
    // Sockets are children of the server and go with it.
  }

  void Answer(QTcpSocket* socket, const std::string& path) {
    ++m_requests;
    const auto found = m_routes.find(path);
    Route route = found != m_routes.end() ? found->second : Route{Mode::Answer, 404, "not found", {}, true};
    if (route.mode == Mode::Silent) {
      return;
    }
    QByteArray head = "HTTP/1.1 " + QByteArray::number(route.status) + " Status\r\n";
    head += "Content-Type: application/xml\r\n" + route.extraHeaders;
    if (route.mode == Mode::Trickle) {
      socket->write(head + "Content-Length: 900\r\n\r\n<r>");
      auto* timer = new QTimer(socket);
      QObject::connect(timer, &QTimer::timeout, socket, [socket] { socket->write(" "); });
      timer->start(10);
      return;
    }
    if (route.sendLength) {
      head += "Content-Length: " + QByteArray::number(route.body.size()) + "\r\n";
    }
    socket->write(head + "Connection: close\r\n\r\n" + route.body);
    socket->disconnectFromHost();
  }

  // Runs the body, which calls RunLoop for the thread's event loop, so that
  // quit() from the test's thread ends it.
  class ServerThread : public QThread {
   public:
    explicit ServerThread(std::function<void()> body) : m_body(std::move(body)) {}
    void RunLoop() { exec(); }

   protected:
    void run() override { m_body(); }

   private:
    std::function<void()> m_body;
  };

  std::map<std::string, Route> m_routes;
  ServerThread* m_thread = nullptr;
  quint16 m_port = 0;
  std::atomic<int> m_requests{0};
};

}  // namespace vantrel::test
