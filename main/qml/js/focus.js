.pragma library

// Where the keys go when a screen or a window comes up: one rule for both,
// so that a screen and a window of the same choices behave alike.

// The control that takes the keys in place of `first`, the first control in
// Tab order: the chosen choice of its group when `first` is a choice of a
// group and the chosen one can take them (Space on an unchosen choice would
// change the choice unseen, Enter apply it), else `first` itself.
function opening(first) {
    if (first === null || first === undefined)
        return null
    const group = first.radioGroup
    if (group !== undefined && group !== null && takesKeys(group.selected))
        return group.selected
    return first
}

function takesKeys(item) {
    return item !== null && item !== undefined && item.visible && item.enabled
}
