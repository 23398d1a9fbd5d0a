// QarnObject: the base of the engine's layers (index, data blocks). It only
// carries the pointer to the owning dictionary object's error number, which
// every layer writes into, and a virtual destructor.
//
// Ownership: the error field belongs to the dictionary object and outlives
// its layers.
#pragma once

class QarnObject {
public:
    explicit QarnObject(int* error_field) : error_(error_field ? error_field : &own_error_) { *error_ = 0; }
    virtual ~QarnObject() = default;
    QarnObject(const QarnObject&) = delete;
    QarnObject& operator=(const QarnObject&) = delete;

    int error() const { return *error_; }
    void set_error(int e) { *error_ = e; }
    int* error_field() const { return error_; }

protected:
    int own_error_ = 0;
    int* error_;
};
