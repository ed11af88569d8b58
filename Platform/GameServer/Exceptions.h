#pragma once
// The failures of the game-server client. Every failed operation fails its
// task with one of these (or with tasks::OperationCanceledException when its
// cancellation token fired):
//   ApiResponseException  the server answered with an error (status, code, message);
//   TransportException    no usable answer: server unreachable, request timed out,
//                         malformed answer;
//   SocketException       a realtime-socket failure: connect refused or timed out,
//                         socket not connected or closed while a request waited.
#include <stdexcept>
#include <string>

namespace gorvane::gameserver {

// The kinds of error answer, each with its HTTP-like status and gRPC-like code.
enum class ErrorKind {
    InvalidArgument,   // 400, 3
    Unauthenticated,   // 401, 16
    PermissionDenied,  // 403, 7
    NotFound,          // 404, 5
    AlreadyExists,     // 409, 6
    Aborted,           // 409, 10 (a conditional write lost its race)
    Internal,          // 500, 13
    Unimplemented,     // 501, 12
};

int StatusCodeOf(ErrorKind kind);
int GrpcCodeOf(ErrorKind kind);

class ApiResponseException : public std::runtime_error {
public:
    ApiResponseException(int statusCode, int grpcStatusCode, const std::string& message);
    ApiResponseException(ErrorKind kind, const std::string& message);

    int StatusCode() const { return _statusCode; }
    int GrpcStatusCode() const { return _grpcStatusCode; }
    const char* Message() const { return what(); }

private:
    int _statusCode;
    int _grpcStatusCode;
};

class TransportException : public std::runtime_error {
public:
    explicit TransportException(const std::string& message) : std::runtime_error(message) {}
};

class SocketException : public TransportException {
public:
    // `statusCode` is the server's refusal status of a connect (401 for a bad
    // session token), 0 for every other socket failure.
    explicit SocketException(const std::string& message, int statusCode = 0)
        : TransportException(message), _statusCode(statusCode) {}
    int StatusCode() const { return _statusCode; }

private:
    int _statusCode;
};

}  // namespace gorvane::gameserver
