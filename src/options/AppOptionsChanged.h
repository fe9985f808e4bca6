#pragma once

namespace thisapp {

struct SAppOptions;

// Receives a complete options record to store and apply (the main window).
class IAppOptionsChanged
{
public:
    IAppOptionsChanged() = default;
    IAppOptionsChanged(IAppOptionsChanged const&) = delete;
    IAppOptionsChanged& operator=(IAppOptionsChanged const&) = delete;
    virtual ~IAppOptionsChanged() = default;

    virtual void onAppOptionsChanged(SAppOptions const& options) = 0;
};

} // namespace thisapp
