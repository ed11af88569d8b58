/*
 * Turns an ErrorKind into the pair of numbers an ApiResponseException carries, an HTTP-like status
 * and a gRPC-like code. The two switches are independent, so a new kind needs a case in both.
 */
#include "Platform/GameServer/Exceptions.h"

namespace gorvane::gameserver {

int StatusCodeOf(ErrorKind kind) {
    switch (kind) {
        case ErrorKind::InvalidArgument:
            return 400;
        case ErrorKind::Unauthenticated:
            return 401;
        case ErrorKind::PermissionDenied:
            return 403;
        case ErrorKind::NotFound:
            return 404;
        case ErrorKind::AlreadyExists:
            return 409;
        // Shares 409 with AlreadyExists, so only the gRPC code, 10 against 6, tells the two apart.
        case ErrorKind::Aborted:
            return 409;
        case ErrorKind::Internal:
            return 500;
        case ErrorKind::Unimplemented:
            return 501;
    }
    // Reached only by a value outside the listed kinds, which is then reported like Internal;
    // GrpcCodeOf falls back the same way with 13.
    return 500;
}

int GrpcCodeOf(ErrorKind kind) {
    switch (kind) {
        case ErrorKind::InvalidArgument:
            return 3;
        case ErrorKind::Unauthenticated:
            return 16;
        case ErrorKind::PermissionDenied:
            return 7;
        case ErrorKind::NotFound:
            return 5;
        case ErrorKind::AlreadyExists:
            return 6;
        case ErrorKind::Aborted:
            return 10;
        case ErrorKind::Internal:
            return 13;
        case ErrorKind::Unimplemented:
            return 12;
    }
    return 13;
}

ApiResponseException::ApiResponseException(int statusCode, int grpcStatusCode,
                                           const std::string& message)
    : std::runtime_error(message), _statusCode(statusCode), _grpcStatusCode(grpcStatusCode) {}

// Delegates to the numeric constructor, so both numbers come from the same kind: NotFound gives
// 404 and 5.
ApiResponseException::ApiResponseException(ErrorKind kind, const std::string& message)
    : ApiResponseException(StatusCodeOf(kind), GrpcCodeOf(kind), message) {}

}  // namespace gorvane::gameserver
