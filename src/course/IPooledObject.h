// Told each time a pool hands its object out again.
#pragma once

class IPooledObject {
public:
    virtual ~IPooledObject() = default;
    virtual void OnObjectSpawn() = 0;
};
