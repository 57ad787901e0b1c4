// Turns one layer's list into its struct, the struct's one object and the names that refer to its
// fields. A layer's header defines PLCLINK_LAYER (the struct), PLCLINK_LAYER_STATE (its object) and
// PLCLINK_LAYER_LIST (the list's path) and includes this file inside namespace plclink; so this file
// has no include guard.

// Each field with its start-up value; a reset assigns the struct its defaults.
#define PLCLINK_STATE(type, name, value) type name = value;
struct PLCLINK_LAYER {
#include PLCLINK_LAYER_LIST
    friend bool operator==(const PLCLINK_LAYER&, const PLCLINK_LAYER&) = default;
};
#undef PLCLINK_STATE

// The layer's one object.
inline PLCLINK_LAYER PLCLINK_LAYER_STATE;

// Every variable keeps its name as a reference to its field.
#define PLCLINK_STATE(type, name, value) inline type& name = PLCLINK_LAYER_STATE.name;
#include PLCLINK_LAYER_LIST
#undef PLCLINK_STATE

#undef PLCLINK_LAYER
#undef PLCLINK_LAYER_STATE
#undef PLCLINK_LAYER_LIST
