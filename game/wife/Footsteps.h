#pragma once
// Plays a footstep each time a walking or running clip puts a foot down (clip events "Footstep"),
// a little higher or lower each time so that steps never sound machine-made.
#include "engine/core/Component.h"
#include "engine/core/Ref.h"

namespace tiptoe {

class AudioSource;
template <class T>
class TypeBuilder;

class Footsteps : public Component {
public:
    Ref<AudioSource> source;

    void Footstep();

    static void Register(TypeBuilder<Footsteps>& type);
};

}  // namespace tiptoe
